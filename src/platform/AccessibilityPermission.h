#pragma once

#include <QDBusPendingCall>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

class QSettings;

// Whether Brindlark may read other applications' text. On Linux that is the desktop's
// accessibility interface (AT-SPI): granted when its bus answers and
// org.a11y.Status.IsEnabled is true, which makes applications expose their text.
// Switching it on sets IsEnabled only, never ScreenReaderEnabled (that would start a
// screen reader).
class AccessibilityPermission
{
public:
    virtual ~AccessibilityPermission() = default;

    virtual bool isGranted() = 0;
    // Sets org.a11y.Status.IsEnabled; true when the bus took it.
    virtual bool switchOn() = 0;
    // Opens the desktop's accessibility settings, when the desktop has a known page.
    virtual bool openSettings() = 0;

    // Settings key: the one-time prompt has been shown.
    static constexpr const char *askedKey = "accessibilityAsked";

    // Shows the user a question and calls `answer` with their choice, now or later.
    using Prompt = std::function<void(std::function<void(bool accepted)> answer)>;

    // The action behind "Grant access". The first time: records that it asked and offers
    // (through `prompt`) to switch the interface on. Every later time the user has asked
    // again by pressing the button, so it switches the interface on at once, and opens
    // the desktop's accessibility settings only when that fails.
    static void requestOnce(AccessibilityPermission &permission, QSettings &settings, const Prompt &prompt);
};

// The AT-SPI bus launcher on the session bus (org.a11y.Bus).
class AtspiAccessibilityPermission final : public AccessibilityPermission
{
public:
    // Puts the questions of the next `isGranted` to the bus now, from any thread, so
    // that call only collects the answers.
    void askAhead();

    bool isGranted() override;
    bool switchOn() override;
    bool openSettings() override;

private:
    struct Questions
    {
        QDBusPendingCall address;
        QDBusPendingCall enabled;
    };
    static std::optional<Questions> ask();

    std::mutex m_aheadMutex;
    std::optional<Questions> m_ahead;
};
