#pragma once

// Types keys into whatever window has the keyboard focus. Used from the selection
// reader's thread only.
class KeySender
{
public:
    virtual ~KeySender() = default;

    // Waits until the user has let go of Shift, Control, Alt, Super and AltGr (a hot
    // key's modifiers may still be down); false when they are still held after
    // `timeoutMs`.
    virtual bool waitForModifiersReleased(int timeoutMs) = 0;
    // Types Control+C; false when the keys could not be sent.
    virtual bool sendCopy() = 0;
};
