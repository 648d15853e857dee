/*
 * Picks the update and the announcement out of the list of notices, keeps a copy of each and shows
 * it in its own Notice. A button press is answered from the kept copy, so the signal carries the
 * link and identifier of the entry set last.
 */
#include "menubar/ui/RemoteNotices.h"

#include "app/services/RemoteConfigService.h"
#include "menubar/ui/Notice.h"

#include <QVBoxLayout>

RemoteNotices::RemoteNotices(RemoteConfigService &remote, QWidget *parent)
    : QWidget(parent)
    , m_remote(remote)
    , m_update(new Notice(this))
    , m_announcement(new Notice(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_update->setObjectName(QStringLiteral("updateNotice"));
    m_announcement->setObjectName(QStringLiteral("announcementNotice"));
    column->addWidget(m_update);
    column->addWidget(m_announcement);
    m_update->hide();
    m_announcement->hide();
    connect(m_update, &Notice::performed, this, [this] {
        // An update without a link emits nothing, while an announcement is reported even without
        // one, as its identifier is enough.
        if (m_updateEntry && m_updateEntry->url)
            Q_EMIT download(*m_updateEntry->url);
    });
    connect(m_announcement, &Notice::performed, this, [this] {
        if (m_announcementEntry)
            Q_EMIT announcementPressed(m_announcementEntry->announcementID, m_announcementEntry->url);
    });
}

void RemoteNotices::setNotices(const QList<MenuViewModel::Notice> &notices)
{
    // Both are cleared first, so an entry no longer in the list disappears.
    m_updateEntry.reset();
    m_announcementEntry.reset();
    // Other kinds are passed over; if a kind occurs twice, the later entry wins.
    for (const MenuViewModel::Notice &notice : notices) {
        if (notice.kind == MenuViewModel::Notice::Kind::Update)
            m_updateEntry = notice;
        else if (notice.kind == MenuViewModel::Notice::Kind::Announcement)
            m_announcementEntry = notice;
    }
    if (m_updateEntry)
        m_update->setContent(m_updateEntry->symbol, m_updateEntry->text, m_updateEntry->button);
    m_update->setVisible(m_updateEntry.has_value());
    if (m_announcementEntry)
        m_announcement->setContent(m_announcementEntry->symbol, m_announcementEntry->text,
                                   m_announcementEntry->button);
    m_announcement->setVisible(m_announcementEntry.has_value());
    // With neither entry the whole widget hides, so a layout around it leaves no empty room for
    // it.
    setVisible(m_updateEntry || m_announcementEntry);
}

void RemoteNotices::opened()
{
    m_remote.refreshIfStale();
}

void RemoteNotices::refreshLook(bool dark)
{
    m_update->refreshLook(dark);
    m_announcement->refreshLook(dark);
}
