// The start-up and the handlers it installs (Startup).
#include "app/AppModel.h"

#include "app/AnswerRoad.h"
#include "app/Startup.h"

void AppModel::start()
{
    m_startup->start();
}

void AppModel::updateLinkServer()
{
    m_startup->updateLinkServer();
}

void AppModel::restartLink()
{
    m_startup->restartLink();
}

PairingInvite AppModel::pairingInvite() const
{
    return m_startup->pairingInvite();
}

void AppModel::accountDidChange()
{
    m_startup->accountDidChange();
}

void AppModel::recheckAccessibility()
{
    m_startup->recheckAccessibility();
}

void AppModel::toggleCapturing()
{
    m_startup->toggleCapturing();
}

void AppModel::toggleTellPanel()
{
    m_startup->toggleTellPanel();
}

void AppModel::abortRequestsInFlight()
{
    m_answers->abortAll();
    m_startup->abortRequests();
}
