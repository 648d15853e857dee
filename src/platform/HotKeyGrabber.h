#pragma once

#include <QHashFunctions>
#include <QObject>

// Modifier bits of a hot-key combination, the program's own portable type.
// They keep the values the rest of the program was written with; each
// platform translates them in one place.
namespace HotKeyModifier {
inline constexpr quint32 Command = 0x100; // Super (Mod4) on X11
inline constexpr quint32 Shift = 0x200;
inline constexpr quint32 Option = 0x800; // Alt (Mod1) on X11
inline constexpr quint32 Control = 0x1000;
inline constexpr quint32 All = Command | Shift | Option | Control;
} // namespace HotKeyModifier

// Global key combinations that reach this program whichever application has
// the keyboard. Each combination is grabbed under an id chosen by the caller;
// presses and releases are reported by id. A key that stays down reports one
// press, however long the keyboard's own auto-repeat runs.
class HotKeyGrabber : public QObject
{
    Q_OBJECT

public:
    struct Combination
    {
        int key = 0;            // a Qt::Key: letters, digits, arrows, function keys
        quint32 modifiers = 0;  // HotKeyModifier bits

        bool operator==(const Combination &) const = default;
    };

    // Refusals that come from this program rather than from the display server.
    static constexpr int NoDisplay = -1;    // no X11 display to grab on
    static constexpr int UnknownKey = -2;   // the key is not on the current keyboard

    using QObject::QObject;
    ~HotKeyGrabber() override = default;

    // Grabs the combination under id and returns 0, or returns the refusal
    // status and grabs nothing. A refusal from the display server (an X11 error
    // code such as 10, BadAccess, when another program holds the combination)
    // may come a moment later instead, as `lost`. Grabbing an id again replaces it.
    virtual int grab(quint32 id, const Combination &combination) = 0;
    // Gives the combination up; an id that is not grabbed is ignored.
    virtual void ungrab(quint32 id) = 0;
    // The HotKeyModifier bits of the modifiers held down right now.
    virtual quint32 heldModifiers() const = 0;

Q_SIGNALS:
    // timestamp is the display server's time of the key event (0 when unknown).
    void pressed(quint32 id, quint32 timestamp);
    void released(quint32 id, quint32 timestamp);
    // The display server refused a grab, or it could not be renewed after the
    // keyboard mapping changed; the id is no longer grabbed.
    void lost(quint32 id, int status);
};

inline size_t qHash(const HotKeyGrabber::Combination &c, size_t seed = 0)
{
    return qHashMulti(seed, c.key, c.modifiers);
}
