// The Anthropic key, the login item, what stands between the user and an answer,
// and the first switch-on of capturing.
#include "app/AppModel.h"

#include "app/services/AccountService.h"
#include "app/services/ModePanelService.h"
#include "app/services/RemoteConfigService.h"
#include "platform/LoginItem.h"
#include "platform/Log.h"
#include "platform/TextUnits.h"
#include "platform/Timer.h"
#include "platform/TimerSource.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

namespace {

QString localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}

} // namespace

AppModel::KeyState AppModel::keyStateOf(const SecretStore::ReadResult &read)
{
    switch (read.status) {
    case SecretStore::Status::Found:
        return read.value.isEmpty() ? KeyState::Absent : KeyState::Stored;
    case SecretStore::Status::NotFound:
        return KeyState::Absent;
    case SecretStore::Status::Unavailable:
        break;
    }
    return KeyState::Unreadable;
}

void AppModel::setKeyState(KeyState state)
{
    const bool changedState = state != m_keyState;
    m_keyState = state;
    // While the store cannot be read, ask again now and then: a keyring locked at
    // login opens a little later, and only then is "no key" a real answer.
    if (state == KeyState::Unreadable) {
        if (!m_keyRetry)
            m_keyRetry = m_services.timers.makeTimer([this] { retryKeyRead(); });
        if (!m_keyRetry->isActive())
            m_keyRetry->start(keyRetryMs, true);
    } else if (m_keyRetry) {
        m_keyRetry->stop();
    }
    if (changedState)
        announce(&AppModel::hasAPIKeyChanged);
}

void AppModel::retryKeyRead()
{
    const SecretStore::ReadResult read = m_services.secrets.read(QString::fromLatin1(apiKeyAccount));
    if (read.unavailable())
        return;
    setKeyState(keyStateOf(read));
    appLogger().info(QStringLiteral("the secret store answers again: API key %1"),
                     {Logger::pub(hasAPIKey() ? "stored" : "absent")});
    pushState();
    firstSwitchOn();
}

SecretStore::ReadResult AppModel::readAPIKey()
{
    const SecretStore::ReadResult read = m_services.secrets.read(QString::fromLatin1(apiKeyAccount));
    const KeyState before = m_keyState;
    setKeyState(keyStateOf(read));
    if (m_keyState != before)
        pushState();
    return read;
}

void AppModel::setAPIKeyProblem(const std::optional<QString> &problem)
{
    if (problem == m_apiKeyProblem)
        return;
    m_apiKeyProblem = problem;
    announce(&AppModel::apiKeyProblemChanged);
}

void AppModel::setAPIKey(const QString &typed)
{
    const QString key = TextUnits::trimWhitespace(typed);
    const QString account = QString::fromLatin1(apiKeyAccount);
    const bool written = m_services.secrets.write(account, key);

    // What the store holds now decides, not what was typed.
    const SecretStore::ReadResult after = m_services.secrets.read(account);
    if (!after.unavailable())
        setKeyState(keyStateOf(after));
    else if (written)
        setKeyState(key.isEmpty() ? KeyState::Absent : KeyState::Stored);
    else
        setKeyState(KeyState::Unreadable);

    if (written) {
        setAPIKeyProblem(std::nullopt);
    } else {
        appLogger().error(QStringLiteral("API key could not be %1"), {Logger::pub(key.isEmpty() ? "removed" : "saved")});
        setAPIKeyProblem(key.isEmpty()
                             ? localized("Brindlark could not remove your API key: the keyring is locked or "
                                         "unavailable. Unlock it and try again.")
                             : localized("Brindlark could not save your API key: the keyring is locked or "
                                         "unavailable. Unlock it and try again."));
    }

    if (written && hasAPIKey())
        setEngineKind(EngineKind::ApiKey);
    pushState();
    firstSwitchOn();
}

void AppModel::setLaunchAtLogin(bool wanted)
{
    QString error;
    if (!m_services.loginItem.setEnabled(wanted, &error)) {
        appLogger().error(QStringLiteral("launch at login failed: %1"), {Logger::pub(error)});
        const QString reason = error.isEmpty() ? QString() : QStringLiteral(" ") + error;
        m_loginItemProblem = (wanted ? localized("Brindlark could not set itself to open at login.")
                                     : localized("Brindlark could not stop opening at login."))
                             + reason;
    } else {
        m_loginItemProblem.reset();
    }
    refreshLaunchAtLogin();
}

void AppModel::refreshLaunchAtLogin()
{
    m_launchAtLogin = m_services.loginItem.isEnabled();
    announce(&AppModel::launchAtLoginChanged);
}

bool AppModel::needsSetup() const
{
    return m_services.account.hostedAnswersEnabled() && !m_services.account.isSignedIn()
           && m_keyState == KeyState::Absent && m_engineKind != EngineKind::ChatGPTPlan;
}

std::optional<QString> AppModel::engineProblem() const
{
    switch (m_engineKind) {
    case EngineKind::ApiKey:
        switch (m_keyState) {
        case KeyState::Stored:
            return std::nullopt;
        case KeyState::Unreadable:
            return localized("Brindlark could not read your API key: the keyring is locked or unavailable. "
                             "Unlock it and try again.");
        case KeyState::Absent:
            break;
        }
        return localized("Add an Anthropic API key in Brindlark settings.");
    case EngineKind::OpenAIKey:
        return localized("Add an OpenAI API key in Brindlark settings.");
    case EngineKind::ChatGPTPlan:
        return localized("Sign in to ChatGPT in Brindlark settings.");
    case EngineKind::Brindlark:
        if (const std::optional<QString> paused = m_services.remoteConfig.hostedPausedMessage())
            return paused;
        if (m_services.account.tokenUnreadable())
            return localized("Brindlark could not read your sign-in: the keyring is locked or unavailable. "
                             "Unlock it and try again.");
        if (!m_services.account.isSignedIn())
            return localized("Sign in to Brindlark in Settings on your computer, or use your own Anthropic API key.");
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> AppModel::currentProblem() const
{
    if (std::optional<QString> problem = engineProblem())
        return problem;
    if (!m_accessibilityGranted)
        return localized("Brindlark on your computer needs Accessibility access before it can read selections.");
    return m_captureProblem;
}

void AppModel::firstSwitchOn()
{
    const QString done = QString::fromLatin1(firstSwitchOnDoneKey);
    if (defaults().boolValue(done))
        return;
    // Wait, recording nothing, until an answer source works.
    if (engineProblem())
        return;
    defaults().setValue(done, true);
    if (m_capturing)
        return;
    setCapturing(true);
    m_services.modePanel.show(localized("Brindlark is on"), QStringLiteral("checkmark.circle"),
                              localized("Select text in any app."));
}
