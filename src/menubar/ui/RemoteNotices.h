#pragma once

#include "menubar/ui/MenuViewModel.h"

#include <QWidget>

class Notice;
class RemoteConfigService;

// The remote configuration's two notices: the update (out of date, or a newer
// version) and the current announcement. Each opening of the window asks the
// configuration to refresh itself when it is stale.
class RemoteNotices : public QWidget
{
    Q_OBJECT

public:
    explicit RemoteNotices(RemoteConfigService &remote, QWidget *parent = nullptr);

    // Shows the update and announcement entries among `notices`.
    void setNotices(const QList<MenuViewModel::Notice> &notices);
    // The window opened.
    void opened();
    void refreshLook(bool dark);

    Notice *updateNotice() const { return m_update; }
    Notice *announcementNotice() const { return m_announcement; }

Q_SIGNALS:
    void download(const QUrl &url);
    void announcementPressed(const QString &id, const std::optional<QUrl> &url);

private:
    RemoteConfigService &m_remote;
    Notice *m_update;
    Notice *m_announcement;
    std::optional<MenuViewModel::Notice> m_updateEntry;
    std::optional<MenuViewModel::Notice> m_announcementEntry;
};
