#pragma once

#include "history/Card.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

class AppModel;

// What the menu window shows, read from the controller, its link, its history and
// the account and remote configuration it was given: the status line, the notices
// in their order, the mode menu's entries and the RECENT rows. No widgets: the
// window (MenuView) draws these and the tests read them. Every read is current;
// nothing is cached.
class MenuViewModel
{
public:
    // One entry of the notices stack, in the window's order.
    struct Notice
    {
        enum class Kind {
            Accessibility,  // access to the desktop's accessibility interface is missing
            Capture,        // selections cannot be watched (no X11 display)
            Update,         // out of date, or a newer version exists ("Download")
            Announcement,   // the remote announcement ("Open" or "OK")
            GetStarted,     // the first-run panel (no symbol, text or button of its own)
            AnswerSource,   // the answer source's problem ("Settings")
            LinkProblem,    // the companion link cannot listen
            CompanionLinked, // the row naming the linked companions
            CompanionOffer, // the row offering the companion
            CompanionMissing, // companion mode with nothing linked ("Link one")
        };
        Kind kind;
        QString symbol;
        QString text;
        // The button's title; none: no button.
        std::optional<QString> button;
        // Update and announcement: the address the button opens.
        std::optional<QUrl> url;
        // Announcement: what dismissing it records.
        QString announcementID;
        bool operator==(const Notice &) const = default;
    };

    struct ModeEntry
    {
        // Empty for the extra entry shown while no mode matches.
        QString id;
        QString text;
        // Empty for the extra entry.
        QString symbol;
        bool operator==(const ModeEntry &) const = default;
    };

    struct ModeMenu
    {
        // One entry per offered mode, then (only when none matches) the extra entry.
        QList<ModeEntry> entries;
        // The id shown as chosen: the matching mode's, else the empty text.
        QString selected;
        bool hasExtra() const { return !entries.isEmpty() && entries.last().id.isEmpty(); }
        bool operator==(const ModeMenu &) const = default;
    };

    // The dot of a RECENT row, by the state of the card's last turn.
    enum class Dot { Secondary, Yellow, Green, Red };

    struct RecentEntry
    {
        QUuid card;
        // One line: cut short, every line break a space.
        QString snippet;
        QString appName;
        Dot dot = Dot::Secondary;
        bool operator==(const RecentEntry &) const = default;
    };

    // How many cards RECENT lists, newest first.
    static constexpr int recentCount = 5;
    // Longer data texts are cut before they reach a label: a label never lays out
    // more than a window could show.
    static constexpr int lineLimit = 400;
    static constexpr int noteLimit = 1200;

    explicit MenuViewModel(AppModel &model);

    AppModel &model() const { return m_model; }

    QString statusLine() const;
    QList<Notice> notices() const;
    ModeMenu modeMenu() const;
    // Empty when the section does not show (answers off here, or no cards).
    QList<RecentEntry> recent() const;
    // The standing notes, cut for showing.
    QStringList notes() const;
    // "Selections share one chat" shows.
    bool showsNewChat() const;
    // "History" can be pressed.
    bool historyEnabled() const;

    // The texts that carry key names, in the desktop's notation.
    static QString hint();
    static QString modeMenuTooltip();
    static QString newChatTitle();
    static QString askTooltip();

    // A data text on one line: cut to `limit` characters, each line break ("\r\n",
    // "\r", "\n", U+2028, U+2029) one space.
    static QString oneLine(const QString &text, int limit = lineLimit);
    // The dot for a card.
    static Dot dotFor(const Card &card);
    // Only these addresses are handed to the desktop's opener.
    static bool openable(const QUrl &url);

private:
    AppModel &m_model;
};
