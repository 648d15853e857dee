#pragma once

#include "capture/SelectionReader.h"
#include "capture/SelectionWatcher.h"
#include "history/CardSource.h"
#include "platform/FrontmostApp.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class AppModel;

// The controller's road from a gesture, the send key or a copy to a question:
// whether to read at all (capturing, access, the trigger in force, the
// application rule), the read, then in a fixed order the password rule, the
// repeat rules and the filters, and the one pending selection that waits for
// the settle delay or the Send button. Refusals are log lines only. Part of
// AppModel (it reads its settings and drives its services); main thread only.
class SelectionRoad
{
public:
    // What a gesture handler knew when it asked the reader.
    struct GestureRead
    {
        SelectionWatcher::Trigger::Kind kind = SelectionWatcher::Trigger::Kind::Gesture;
        std::optional<bool> textCursor;
        qint64 clipboardAtPress = 0;
        FrontmostApp::Info app;
        bool allowClipboard = false;
    };

    // The last text taken through a clipboard route, and when (monotonic ms).
    struct ClipboardCapture
    {
        QString text;
        qint64 atMs = 0;
        friend bool operator==(const ClipboardCapture &, const ClipboardCapture &) = default;
    };

    // The same text through a clipboard route is not sent again within this time.
    static constexpr qint64 clipboardRepeatMs = 2000;
    // How long the application that copied during a gesture has to hand over its text.
    static constexpr int appCopyDeadlineMs = 1000;
    // How long the Send button waits for a click.
    static constexpr double bubbleExpirySeconds = 5.0;

    explicit SelectionRoad(AppModel &model);

    void handleTrigger(const SelectionWatcher::Trigger &trigger);
    void handleReadSelection(const SelectionReader::Outcome &outcome, const GestureRead &read);
    void readSelectionNow();
    void handleReaderResult(const SelectionReader::Outcome &outcome, const FrontmostApp::Info &app);

    bool appRuleAllows(const std::optional<QString> &bundleID) const;
    std::optional<QString> refusalReason(const QString &text, bool editable) const;
    // Hands `done` the text the application itself put on the clipboard since the press,
    // trimmed; none when the clipboard did not change, the change was ours, it is
    // concealed, holds no text or its owner does not answer in time. The text is read
    // away from the main thread, so a silent owner never freezes the windows.
    void appCopyDuringGesture(qint64 since, std::function<void(const std::optional<QString> &)> done);
    // The clipboard change with this count was made by the reader's own copy route.
    bool readerOwnsChange(qint64 changeCount) const;

    void makePending(const QString &text, const std::optional<FrontmostApp::Info> &app, const QString &route,
                     const std::optional<QRectF> &anchor);
    void confirmPending();
    void sendBubbleTimeout();
    void handleActivity(const SelectionWatcher::Activity &activity);
    void handleClipboardCopy(const QString &copied);
    void capture(const QString &text, const std::optional<FrontmostApp::Info> &app, CardSource::Kind kind,
                 const QString &route, const std::optional<QRectF> &anchor);

    // The pointer in desktop coordinates; none without a screen.
    std::optional<QPointF> mouseLocation() const;

    const QHash<qint64, QString> &lastSeen() const { return m_lastSeen; }
    const std::optional<ClipboardCapture> &lastClipboardCapture() const { return m_lastClipboardCapture; }

private:
    // The frontmost application unless there is none or it is this process.
    std::optional<FrontmostApp::Info> otherFrontmostApp() const;
    // True when the text was taken through a clipboard route less than 2 s ago;
    // otherwise records it as taken now.
    bool clipboardRepeat(const QString &text);
    void settle(const QUuid &id);
    // One line for a send key that sends nothing, saying why.
    static void logNothingSent(const FrontmostApp::Info &app, const char *reason);

    AppModel &m_model;
    QHash<qint64, QString> m_lastSeen;
    std::optional<ClipboardCapture> m_lastClipboardCapture;
    // A send key's read has been asked for and has not answered yet.
    bool m_sendKeyReading = false;
};
