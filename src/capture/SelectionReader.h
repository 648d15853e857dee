#pragma once

#include "capture/CopyRoute.h"
#include "platform/AccessibilityBackend.h"
#include "platform/FrontmostApp.h"
#include "platform/KeySender.h"
#include "platform/MainThreadCall.h"
#include "platform/OwnClipboard.h"
#include "platform/Pasteboard.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

// Reads the text selected in the frontmost application and where it is on screen:
// through accessibility (AT-SPI) first; for applications that keep accessibility off
// until asked it switches it on once and retries; and, only when accessibility gives
// nothing and the caller allows it, through the copy route. Accessibility calls wait
// on the other application, so reads run one after another on a thread of the
// reader's own; each result is handed back on the main thread.
class SelectionReader : public QObject
{
    Q_OBJECT

public:
    struct Selection
    {
        // Exactly as the application gave it; trimming is the caller's.
        QString text;
        // Came through the copy route (the selection just made, or a copy).
        bool viaClipboard = false;
        // The focused element accepts changes to its value.
        bool editable = false;
        // The selected text's box on the desktop (logical pixels from the top left);
        // none when no usable measurement came back, and through the copy route unless
        // accessibility measured the parts of the selection it took whole.
        std::optional<QRectF> bounds;

        friend bool operator==(const Selection &, const Selection &) = default;
    };

    struct Options
    {
        // The copy route may be used.
        bool allowClipboard = false;
        // Where the pointer is, to find the element under it.
        std::optional<QPointF> point;
        // The application's desktop-file id, to recognise browsers.
        QString bundleID;
        // No accessibility reading; the copy route alone.
        bool skipAccessibility = false;
        // Asked by a hot key: the read starts once every key is up.
        bool afterHotKey = false;
    };

    struct Outcome
    {
        enum class Kind {
            Text,    // with `selection`
            Empty,   // an element answered that nothing is selected
            Unknown, // nothing could be read
            Secure,  // a password field: never read
        };

        Kind kind = Kind::Unknown;
        Selection selection;

        static Outcome text(Selection selection) { return {Kind::Text, std::move(selection)}; }
        static Outcome empty() { return {Kind::Empty, {}}; }
        static Outcome unknown() { return {Kind::Unknown, {}}; }
        static Outcome secure() { return {Kind::Secure, {}}; }

        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    using Services = CopyRoute::Platform;

    // How many elements, the focused one and its ancestors, are asked for a selection.
    static constexpr int searchedElements = 10;
    // The waits before each read after switching accessibility on.
    static constexpr int retryDelaysMs[] = {300, 500, 700, 900};
    // How long a read after a hot key waits for the user to let go of its keys.
    static constexpr int hotKeyReleaseWaitMs = 1000;
    // Then how often, and how far apart, the application is asked for its focus
    // while it takes the focus back.
    static constexpr int focusReturnPolls = 15;
    static constexpr int focusReturnPollMs = 20;
    // Browsers that keep their accessibility tree off until it is switched on, by the
    // start of their desktop-file ids.
    static const QStringList browserPrefixes;

    explicit SelectionReader(Services services, QObject *parent = nullptr);
    ~SelectionReader() override;

    // Reads on the reader's thread, in the order of the calls, and calls `completion`
    // on the main thread (not when the reader is gone by then).
    void read(qint64 pid, const Options &options, std::function<void(const Outcome &)> completion);
    // The read itself, on the calling thread.
    Outcome readNow(qint64 pid, const Options &options);

    // The highest clipboard change count the program caused itself (-1 before any).
    qint64 ownChangeCount() const;
    // True when the clipboard change with this count was the program's own.
    bool ownsChange(qint64 changeCount) const;

    static bool isBrowser(const QString &bundleID);

    // Replaces how the reader waits (tests step a fake clock instead).
    void setSleep(std::function<void(int ms)> sleep);

private:
    // What one element gave, and which element it was (the asked one or an ancestor).
    struct Answer
    {
        Outcome outcome;
        AccessibilityBackend::Element from;
    };

    // `focusReturning`: just after a hot key, when the application may not show its focus
    // yet. `mayReadSelection`: the application's selection just made may be read.
    Outcome accessibilityRead(qint64 pid, const std::optional<QPointF> &point, bool focusReturning,
                              bool mayReadSelection);
    Answer readElement(const AccessibilityBackend::Element &element);
    Answer selectedText(AccessibilityBackend::Element element, bool editable);
    // The whole selection where the element read holds only a part of it (a paragraph
    // of several selected in a word processor); otherwise the element's own answer.
    Outcome wholeSelection(const AccessibilityBackend::Element &application, qint64 pid, const Answer &answer);
    Outcome viaCopyRoute(qint64 pid);
    void sleep(int ms);

    Services m_services;
    MainThreadCall m_mainThread;
    std::function<void(int ms)> m_sleep;
    CopyRoute m_copyRoute;
    QSet<qint64> m_nudged;
    QThread m_thread;
    QObject *m_worker = nullptr;
    std::atomic<bool> m_stopping{false};
    QSemaphore m_wake;
};
