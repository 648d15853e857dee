/*
 * Turns the current state of the app model, its link, card store and remote configuration into
 * plain strings and value structs the menu window can draw. Each state-reading method asks m_model
 * again at the moment of the call and keeps no result, so the methods can be called in any order.
 * User-visible literals pass through localized(), or through desktop() when they name keys, while
 * names and snippets that come from data pass through oneLine() first. Where several conditions
 * hold at once, the order of the checks decides what is shown.
 */
#include "menubar/ui/MenuViewModel.h"

#include "app/AppModel.h"
#include "app/services/AccountService.h"
#include "app/services/LinkService.h"
#include "app/services/RemoteConfigService.h"
#include "core/KeyNames.h"

#include <QCoreApplication>

namespace {

// Looks the text up at call time, so a read after a language change gets the new language. Without
// a translation Qt returns the English text itself.
QString localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}

// Translation comes first, because the lookup key is the English text with its key symbols still
// in place.
QString desktop(const char *english)
{
    return KeyNames::desktopText(localized(english));
}

} // namespace

MenuViewModel::MenuViewModel(AppModel &model)
    : m_model(model)
{
}

QString MenuViewModel::statusLine() const
{
    // The first match wins: with access missing and capturing off, the line reports only the
    // missing access.
    if (!m_model.accessibilityGranted())
        return localized("Waiting for Accessibility access");
    if (!m_model.capturing())
        return desktop("Off. ⌃⌥G still sends a selection.");
    if (m_model.showOnMac()) {
        switch (m_model.sendTrigger()) {
        case SendTrigger::Immediately:
            return localized("Answering what you select");
        case SendTrigger::Confirm:
            return localized("Select, then click the Send button");
        case SendTrigger::Key:
            // The key label goes in before the conversion, so it gets the same notation as the
            // rest of the sentence; desktop() would convert only the pattern.
            return KeyNames::desktopText(
                localized("Select, then %1").arg(m_model.sendKey().shortLabel()));
        }
    }
    const QList<LinkService::Peer> peers = m_model.link().peers();
    // With several peers only the first is named here; notices() lists them all.
    if (!peers.isEmpty())
        return localized("Companion mode, answering on %1").arg(oneLine(peers.first().name));
    return localized("Companion mode, no device linked");
}

// The order of the appends is the display order; nothing sorts the list later. The final branch
// adds exactly one of the three companion kinds, so the result is never empty.
QList<MenuViewModel::Notice> MenuViewModel::notices() const
{
    using Kind = Notice::Kind;
    QList<Notice> list;
    if (!m_model.accessibilityGranted())
        list.append({Kind::Accessibility, QStringLiteral("hand.raised.fill"),
                     localized("Brindlark reads the text you select through the desktop's accessibility "
                               "interface, which is switched off. Grant access switches it on."),
                     localized("Grant access"), std::nullopt, {}});
    if (const std::optional<QString> problem = m_model.captureProblem())
        list.append({Kind::Capture, QStringLiteral("exclamationmark.triangle.fill"), *problem, std::nullopt,
                     std::nullopt, {}});

    const RemoteConfigService &remote = m_model.services().remoteConfig;
    const std::optional<RemoteConfigService::Update> update = remote.availableUpdate();
    // The out-of-date message is asked for only when an update exists, since its Download button
    // needs that update's address. It then replaces the plain "is available" text, so there is at
    // most one Update entry.
    if (update) {
        if (const std::optional<QString> outOfDate = remote.outOfDateMessage())
            list.append({Kind::Update, QStringLiteral("exclamationmark.arrow.circlepath"), *outOfDate,
                         localized("Download"), update->url, {}});
        else
            list.append({Kind::Update, QStringLiteral("arrow.down.circle"),
                         localized("Brindlark %1 is available.").arg(update->version), localized("Download"),
                         update->url, {}});
    }
    if (const std::optional<RemoteConfigService::Announcement> announcement = remote.currentAnnouncement())
        list.append({Kind::Announcement, QStringLiteral("megaphone"), announcement->text,
                     announcement->url ? localized("Open") : localized("OK"), announcement->url,
                     announcement->id});

    // While setup is still needed, an engine problem is held back and only the first-run entry
    // appears.
    if (m_model.needsSetup())
        list.append({Kind::GetStarted, {}, {}, std::nullopt, std::nullopt, {}});
    else if (const std::optional<QString> problem = m_model.engineProblem())
        list.append({Kind::AnswerSource, QStringLiteral("key.fill"), *problem, localized("Settings"), std::nullopt,
                     {}});

    // The link's own problem; where it has none, why it cannot start (the keyring).
    std::optional<QString> linkProblem = m_model.link().problem();
    if (!linkProblem)
        linkProblem = m_model.pairingProblem();
    if (linkProblem)
        list.append({Kind::LinkProblem, QStringLiteral("wifi.exclamationmark"), *linkProblem, std::nullopt,
                     std::nullopt, {}});

    const QList<LinkService::Peer> peers = m_model.link().peers();
    if (!peers.isEmpty()) {
        QStringList names;
        for (const LinkService::Peer &peer : peers)
            names.append(oneLine(peer.name));
        const QString joined = names.join(QStringLiteral(", "));
        list.append({Kind::CompanionLinked, QStringLiteral("ipad.and.iphone"),
                     m_model.showOnMac() ? localized("Also showing on %1").arg(joined)
                                         : localized("Showing on %1").arg(joined),
                     std::nullopt, std::nullopt, {}});
    } else if (m_model.showOnMac()) {
        list.append({Kind::CompanionOffer, QStringLiteral("ipad.and.iphone"),
                     localized("Read answers on an iPhone or iPad too"), std::nullopt, std::nullopt, {}});
    } else {
        list.append({Kind::CompanionMissing, QStringLiteral("ipad.and.iphone"),
                     localized("Companion mode is on, but no iPhone or iPad is linked. Answers are saved to "
                               "History until one connects."),
                     localized("Link one"), std::nullopt, {}});
    }
    return list;
}

MenuViewModel::ModeMenu MenuViewModel::modeMenu() const
{
    ModeMenu menu;
    for (const Preset &preset : m_model.offeredPresets())
        menu.entries.append({preset.id, preset.displayName(), preset.symbol});
    if (const std::optional<Preset> matching = m_model.matchingPreset()) {
        menu.selected = matching->id;
    } else {
        // The extra entry has an empty id and menu.selected stays empty, so the two match and this
        // entry shows as chosen. If the last preset displays as "Study", it reads "Study
        // (changed)"; with no last preset it reads "Custom settings".
        const std::optional<Preset> last = m_model.lastPreset();
        menu.entries.append({QString(),
                             last ? localized("%1 (changed)").arg(last->displayName()) : localized("Custom settings"),
                             QString()});
    }
    return menu;
}

QList<MenuViewModel::RecentEntry> MenuViewModel::recent() const
{
    QList<RecentEntry> rows;
    if (!m_model.showOnMac())
        return rows;
    const QList<Card> &cards = m_model.store().cards();
    // Walks from the end of the list, where the newest cards are. With 8 cards, i runs from 7 down
    // to 3; with none, i starts at -1 and the loop never runs, which needs the signed index type.
    for (qsizetype i = cards.size() - 1; i >= 0 && rows.size() < recentCount; --i) {
        const Card &card = cards.at(i);
        rows.append({card.id, oneLine(card.snippet), oneLine(card.source.appName), dotFor(card)});
    }
    return rows;
}

QStringList MenuViewModel::notes() const
{
    // This is a local list, so cutting its entries leaves the model's notes whole. Unlike
    // oneLine(), the cut keeps line breaks.
    QStringList notes = m_model.standingNotes();
    for (QString &note : notes)
        if (note.size() > noteLimit)
            note.truncate(noteLimit);
    return notes;
}

bool MenuViewModel::showsNewChat() const
{
    return !m_model.chatPerSelection();
}

bool MenuViewModel::historyEnabled() const
{
    // The same condition that lets recent() return rows, so the button and the section follow one
    // setting.
    return m_model.showOnMac();
}

QString MenuViewModel::hint()
{
    return desktop("⌃⌥G sends a selection");
}

QString MenuViewModel::modeMenuTooltip()
{
    return desktop("⌃⌥M steps to the next mode. Settings > Modes says what each one sets.");
}

QString MenuViewModel::newChatTitle()
{
    return desktop("New chat  ⌃⌥N");
}

QString MenuViewModel::askTooltip()
{
    return desktop("Say what you are working on and how you want answers, or ask a question. ⌃⌥T opens this box "
                   "from anywhere.");
}

QString MenuViewModel::oneLine(const QString &text, int limit)
{
    // Cut first (one more than the limit, so "\r\n" at the end is not split into
    // two spaces), so that a huge text costs no more than a short one.
    QString line = text.size() > limit + 1 ? text.left(limit + 1) : text;
    // Pairs must go before the single characters below, or each "\r\n" would become two spaces.
    // With limit 5, "abcd\r\nxyz" is first cut to "abcd\r\n" and then becomes "abcd ". Since pairs
    // shrink after the cut, the result can be shorter than the limit even for a long text.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : line)
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    // Drops the one extra character when no pair absorbed it: with limit 5, "abcdefgh" is "abcdef"
    // here and ends as "abcde".
    if (line.size() > limit)
        line.truncate(limit);
    return line;
}

MenuViewModel::Dot MenuViewModel::dotFor(const Card &card)
{
    // last() must not be called on an empty list, so a card without turns is answered first.
    if (card.turns.isEmpty())
        return Dot::Secondary;
    // Earlier turns don't count: a failed turn followed by a finished one gives green.
    switch (card.turns.last().state) {
    case TurnState::Waiting:
    case TurnState::Streaming:
        return Dot::Yellow;
    case TurnState::Done:
        return Dot::Green;
    case TurnState::Failed:
        return Dot::Red;
    case TurnState::Stopped:
        return Dot::Secondary;
    }
    return Dot::Secondary;
}

bool MenuViewModel::openable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http");
}
