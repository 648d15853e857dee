#include "app/SelectionRoad.h"

#include "app/AnswerRoad.h"
#include "app/AppModel.h"
#include "app/services/BalloonService.h"
#include "app/services/LinkService.h"
#include "app/services/SelectionReaderService.h"
#include "app/services/SendBubbleService.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"
#include "platform/TextUnits.h"
#include "platform/Timer.h"
#include "platform/TimerSource.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {

using Kind = SelectionWatcher::Trigger::Kind;
using Outcome = SelectionReader::Outcome;

QString appNameOf(const FrontmostApp::Info &app)
{
    return app.name.isEmpty() ? QStringLiteral("?") : app.name;
}

std::optional<QString> bundleIDOf(const FrontmostApp::Info &app)
{
    return app.appId.isEmpty() ? std::nullopt : std::optional<QString>(app.appId);
}

// The reader's bounds and the balloon's anchor are both in desktop coordinates
// measured from the top left: the conversion is the identity.
std::optional<QRectF> anchorFromBounds(const std::optional<QRectF> &bounds)
{
    return bounds;
}

} // namespace

SelectionRoad::SelectionRoad(AppModel &model)
    : m_model(model)
{
}

std::optional<QPointF> SelectionRoad::mouseLocation() const
{
    if (m_model.m_services.pointerLocation)
        return m_model.m_services.pointerLocation();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || QGuiApplication::screens().isEmpty())
        return std::nullopt;
    return QPointF(QCursor::pos());
}

std::optional<FrontmostApp::Info> SelectionRoad::otherFrontmostApp() const
{
    std::optional<FrontmostApp::Info> app = m_model.m_services.frontmost.current();
    if (!app || app->pid == QCoreApplication::applicationPid())
        return std::nullopt;
    return app;
}

void SelectionRoad::handleTrigger(const SelectionWatcher::Trigger &trigger)
{
    if (trigger.kind == Kind::Press) {
        m_model.cancelPending(QStringLiteral("you clicked somewhere else"));
        m_model.m_services.balloons.clickedElsewhere();
        // A press may begin a selection: a connection left idle past its keep-alive
        // is opened again while the hand still drags, and the balloon's fonts are read.
        if (m_model.m_capturing) {
            m_model.m_answers->warmConnection(true);
            m_model.m_services.balloons.prepareForSelection();
        }
    }
    if (!m_model.m_capturing)
        return;
    if (!m_model.m_accessibilityGranted || m_model.effectiveSendTrigger() == SendTrigger::Key)
        return;
    const std::optional<FrontmostApp::Info> app = otherFrontmostApp();
    if (!app || !appRuleAllows(bundleIDOf(*app)))
        return;

    SelectionReader::Options options;
    options.allowClipboard = trigger.kind == Kind::Gesture && m_model.m_clipboardFallback && m_model.m_showOnMac
                             && trigger.textCursor != std::optional<bool>(false);
    options.point = mouseLocation();
    options.bundleID = app->appId;
    options.skipAccessibility = false;

    const GestureRead read{trigger.kind, trigger.textCursor, trigger.clipboardAtPress, *app, options.allowClipboard};
    QPointer<AppModel> self(&m_model);
    m_model.m_services.reader.read(app->pid, options, [self, read](const Outcome &outcome) {
        if (self)
            self->m_selectionRoad->handleReadSelection(outcome, read);
    });
}

bool SelectionRoad::clipboardRepeat(const QString &text)
{
    const qint64 now = m_model.m_services.clock.monotonicMs();
    if (m_lastClipboardCapture && m_lastClipboardCapture->text == text
        && now - m_lastClipboardCapture->atMs < clipboardRepeatMs)
        return true;
    m_lastClipboardCapture = ClipboardCapture{text, now};
    return false;
}

void SelectionRoad::handleReadSelection(const Outcome &outcome, const GestureRead &read)
{
    const qint64 pid = read.app.pid;
    const QString name = appNameOf(read.app);
    switch (outcome.kind) {
    case Outcome::Kind::Secure:
        // The press and the click before a gesture are read too: one line, for the gesture.
        if (read.kind == Kind::Gesture)
            appLogger().info(QStringLiteral("selection gesture in a password field: not read"));
        return;
    case Outcome::Kind::Text: {
        const QString text = TextUnits::trimWhitespace(outcome.selection.text);
        if (read.kind == Kind::Press) {
            // A press that finds the same text keeps the record; anything else
            // means the earlier selection is gone.
            if (!(m_lastSeen.contains(pid) && m_lastSeen.value(pid) == text))
                m_lastSeen.remove(pid);
            return;
        }
        if (read.kind == Kind::Click) {
            m_lastSeen.insert(pid, text);
            return;
        }
        if (outcome.selection.viaClipboard) {
            if (clipboardRepeat(text))
                return;
        } else {
            if (m_lastSeen.contains(pid) && m_lastSeen.value(pid) == text) {
                appLogger().info(QStringLiteral("gesture in %1: the earlier selection is still standing, not sent again"),
                                 {Logger::priv(name)});
                return;
            }
            m_lastSeen.insert(pid, text);
        }
        if (const std::optional<QString> reason = refusalReason(text, outcome.selection.editable)) {
            appLogger().info(QStringLiteral("selection in %1 not sent: %2"), {Logger::priv(name), Logger::pub(*reason)});
            return;
        }
        makePending(text, read.app,
                    outcome.selection.viaClipboard ? QStringLiteral("clipboard") : QStringLiteral("accessibility"),
                    anchorFromBounds(outcome.selection.bounds));
        return;
    }
    case Outcome::Kind::Empty:
    case Outcome::Kind::Unknown:
        break;
    }

    m_lastSeen.remove(pid);
    if (read.kind != Kind::Gesture)
        return;
    appCopyDuringGesture(read.clipboardAtPress, [this, read, name](const std::optional<QString> &copied) {
        if (copied) {
            if (clipboardRepeat(*copied))
                return;
            if (const std::optional<QString> reason = refusalReason(*copied, false)) {
                appLogger().info(QStringLiteral("selection in %1 not sent: %2"),
                                 {Logger::priv(name), Logger::pub(*reason)});
                return;
            }
            makePending(*copied, read.app, QStringLiteral("copied by the app"), std::nullopt);
            return;
        }
        const char *pointer = !read.textCursor ? "unknown" : (*read.textCursor ? "text" : "not text");
        appLogger().info(QStringLiteral("selection gesture in %1: nothing readable (pointer %2, clipboard route %3)"),
                         {Logger::priv(name), Logger::pub(pointer),
                          Logger::pub(read.allowClipboard ? "tried" : "skipped")});
    });
}

bool SelectionRoad::appRuleAllows(const std::optional<QString> &bundleID) const
{
    if (!bundleID)
        return m_model.m_appRule == AppSettings::AppRule::AllExcept;
    if (m_model.m_excludedApps.contains(*bundleID))
        return false;
    if (m_model.m_appRule == AppSettings::AppRule::AllExcept)
        return true;
    return m_model.m_includedApps.contains(*bundleID);
}

std::optional<QString> SelectionRoad::refusalReason(const QString &text, bool editable) const
{
    const AppSettings::MinimumSelection minimum = m_model.m_minimumSelection;
    if (minimum.accepts(text)) {
        if (editable && m_model.m_skipEditable)
            return QStringLiteral("it is in a text box or editor, which you chose to skip");
        return std::nullopt;
    }
    if (minimum == AppSettings::MinimumSelection::Anything)
        return QStringLiteral("nothing but punctuation or spaces");
    return QStringLiteral("shorter than your minimum (") + minimum.title().toLower() + QStringLiteral(")");
}

void SelectionRoad::appCopyDuringGesture(qint64 since, std::function<void(const std::optional<QString> &)> done)
{
    Pasteboard &pasteboard = m_model.m_services.pasteboard;
    const qint64 count = pasteboard.changeCount();
    if (count == since || m_model.m_services.reader.ownChangeCount() >= count) {
        done(std::nullopt);
        return;
    }
    pasteboard.readLater(Pasteboard::Source::Clipboard, Pasteboard::Want::Text, appCopyDeadlineMs, &m_model,
                         [done = std::move(done)](const Pasteboard::Reading &reading) {
                             // A concealed or unanswered clipboard gives no text.
                             const std::optional<QString> text = Pasteboard::textOf(reading);
                             const QString trimmed = text ? TextUnits::trimWhitespace(*text) : QString();
                             done(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
                         });
}

bool SelectionRoad::readerOwnsChange(qint64 changeCount) const
{
    return m_model.m_services.reader.ownChangeCount() >= changeCount;
}

void SelectionRoad::readSelectionNow()
{
    if (!m_model.m_accessibilityGranted) {
        appLogger().info(QStringLiteral("send key without accessibility access: asking for it"));
        if (m_model.m_services.requestAccessibility)
            m_model.m_services.requestAccessibility();
        return;
    }
    m_model.cancelPending();
    const std::optional<FrontmostApp::Info> app = otherFrontmostApp();
    if (!app) {
        appLogger().info(QStringLiteral("send key: nothing sent (no other application in front)"));
        return;
    }
    // The send key works in every application that is not excluded, under either rule.
    if (!app->appId.isEmpty() && m_model.m_excludedApps.contains(app->appId)) {
        logNothingSent(*app, "an excluded application");
        return;
    }
    // A second press while the first one's read runs would read the same selection
    // again, after it: the first read answers for both.
    if (m_sendKeyReading) {
        logNothingSent(*app, "a read still running");
        return;
    }

    SelectionReader::Options options;
    options.allowClipboard = m_model.m_showOnMac;
    options.bundleID = app->appId;
    options.skipAccessibility = false;
    options.afterHotKey = true;
    QPointer<AppModel> self(&m_model);
    const FrontmostApp::Info info = *app;
    m_sendKeyReading = true;
    m_model.m_services.reader.read(app->pid, options, [self, info](const Outcome &outcome) {
        if (!self)
            return;
        self->m_selectionRoad->m_sendKeyReading = false;
        self->m_selectionRoad->handleReaderResult(outcome, info);
    });
}

void SelectionRoad::logNothingSent(const FrontmostApp::Info &app, const char *reason)
{
    // Why, never what: the line names no text.
    appLogger().info(QStringLiteral("send key in %1: nothing sent (%2)"),
                     {Logger::priv(appNameOf(app)), Logger::pub(reason)});
}

void SelectionRoad::handleReaderResult(const Outcome &outcome, const FrontmostApp::Info &app)
{
    switch (outcome.kind) {
    case Outcome::Kind::Empty: logNothingSent(app, "nothing selected"); return;
    case Outcome::Kind::Secure: logNothingSent(app, "a password field"); return;
    case Outcome::Kind::Unknown: logNothingSent(app, "nothing readable"); return;
    case Outcome::Kind::Text: break;
    }
    const QString text = TextUnits::trimWhitespace(outcome.selection.text);
    m_lastSeen.insert(app.pid, text);
    if (TextUnits::graphemeCount(text) < 2) {
        logNothingSent(app, text.isEmpty() ? "nothing selected" : "shorter than two characters");
        return;
    }
    capture(text, app, CardSource::Kind::Hotkey,
            outcome.selection.viaClipboard ? QStringLiteral("clipboard") : QStringLiteral("accessibility"),
            anchorFromBounds(outcome.selection.bounds));
}

void SelectionRoad::makePending(const QString &text, const std::optional<FrontmostApp::Info> &app,
                                const QString &route, const std::optional<QRectF> &anchor)
{
    m_model.cancelPending();
    const std::optional<QPointF> mouse = mouseLocation();
    std::optional<QRectF> where = anchor;
    // Without bounds the balloon is placed against a thin box centred on the pointer.
    if (!where && mouse)
        where = QRectF(mouse->x(), mouse->y() - 6, 1, 12);

    switch (m_model.effectiveSendTrigger()) {
    case SendTrigger::Immediately: {
        if (m_model.m_settleDelay <= 0) {
            capture(text, app, CardSource::Kind::Selection, route, where);
            return;
        }
        const AppModel::Pending pending{QUuid::createUuid(), text, app, route, where};
        const QUuid id = pending.id;
        QPointer<AppModel> self(&m_model);
        std::unique_ptr<Timer> timer = m_model.m_services.timers.makeTimer([self, id] {
            if (self)
                self->m_selectionRoad->settle(id);
        });
        timer->start(qint64(m_model.m_settleDelay * 1000.0 + 0.5), false);
        m_model.setPending(pending, std::move(timer));
        return;
    }
    case SendTrigger::Confirm: {
        m_model.setPending(AppModel::Pending{QUuid::createUuid(), text, app, route, where});
        QPointer<AppModel> self(&m_model);
        m_model.m_services.bubble.show(mouse.value_or(QPointF()), bubbleExpirySeconds, [self] {
            if (self)
                self->confirmPending();
        });
        return;
    }
    case SendTrigger::Key:
        // Gestures are not read under this trigger.
        return;
    }
}

void SelectionRoad::settle(const QUuid &id)
{
    if (!m_model.m_pending || m_model.m_pending->id != id)
        return;
    const AppModel::Pending pending = *m_model.m_pending;
    // The timer that runs this stays until the next pending selection replaces it.
    m_model.m_pending.reset();
    capture(pending.text, pending.app, CardSource::Kind::Selection, pending.route, pending.anchor);
}

void SelectionRoad::confirmPending()
{
    if (!m_model.m_pending)
        return;
    const AppModel::Pending pending = *m_model.m_pending;
    m_model.m_pending.reset();
    capture(pending.text, pending.app, CardSource::Kind::Selection, pending.route + QStringLiteral(", confirmed"),
            pending.anchor);
}

void SelectionRoad::sendBubbleTimeout()
{
    m_model.cancelPending(QStringLiteral("the Send button was not clicked"));
}

void SelectionRoad::handleActivity(const SelectionWatcher::Activity &activity)
{
    if (activity.kind == SelectionWatcher::Activity::Kind::Key) {
        BalloonService &balloons = m_model.m_services.balloons;
        if (activity.isEscape() && balloons.hasCurrent())
            balloons.closeCurrent();
        m_model.cancelPending(QStringLiteral("you started typing"));
        return;
    }
    // Scrolling moves the Send button away from its text; a settling selection stays.
    if (m_model.m_sendTrigger == SendTrigger::Confirm)
        m_model.cancelPending(QStringLiteral("you scrolled away"));
}

void SelectionRoad::handleClipboardCopy(const QString &copied)
{
    if (!m_model.m_capturing || !m_model.m_sendCopies || !m_model.clipboardWatchAllowed())
        return;
    const std::optional<FrontmostApp::Info> app = m_model.m_services.frontmost.current();
    if (app && !app->appId.isEmpty() && m_model.m_excludedApps.contains(app->appId))
        return;
    // A copy made in one of our own windows (a passage of an answer in the history
    // window) is the reader's, not a new question.
    if (app && app->pid == QCoreApplication::applicationPid())
        return;
    capture(TextUnits::trimWhitespace(copied), app, CardSource::Kind::Clipboard, QStringLiteral("copy"), std::nullopt);
}

void SelectionRoad::capture(const QString &text, const std::optional<FrontmostApp::Info> &app, CardSource::Kind kind,
                            const QString &route, const std::optional<QRectF> &anchor)
{
    if (TextUnits::graphemeCount(text) < 2)
        return;
    CardSource source;
    source.appName = app && !app->name.isEmpty() ? app->name : QStringLiteral("Computer");
    source.bundleID = app ? bundleIDOf(*app) : std::nullopt;
    source.kind = kind;
    appLogger().info(
        QStringLiteral("capture from %1 via %2, read through %3: %4 characters, %5 companion(s) linked"),
        {Logger::priv(source.appName), Logger::pub(kind.rawValue()), Logger::pub(route),
         Logger::pub(qint64(TextUnits::graphemeCount(text))), Logger::pub(qint64(m_model.m_services.link.peers().size()))});
    m_model.ask(text, source, m_model.m_mode, anchor);
}
