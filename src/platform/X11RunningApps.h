#pragma once

#include "platform/AppIdentity.h"
#include "platform/RunningApps.h"

#include <QtGlobal>

class X11Connection;

// The running applications of an X11 desktop: the window manager's client list
// (_NET_CLIENT_LIST), keeping windows of the normal type (or none) that are not left
// off the task bar, one per process (_NET_WM_PID), named by AppIdentity. This
// program's own windows are left out: they are no application to choose.
class X11RunningApps final : public RunningApps
{
public:
    // `x11` null: no display, so nothing is listed.
    X11RunningApps(X11Connection *x11, AppIdentity &identity, qint64 ownPid);

    QList<App> list() override;

private:
    X11Connection *m_x11;
    AppIdentity &m_identity;
    qint64 m_ownPid;
};
