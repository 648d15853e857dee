#pragma once

// Types keys into whatever window has the keyboard focus. Used from the selection
// reader's thread only.
class KeySender
{
public:
    virtual ~KeySender() = default;

    // Waits until the user has let go of every key, lock keys aside: a hot key's
    // modifiers and its letter may still be down, and while its letter is down its
    // grab takes every key typed. False when a key is still held after `timeoutMs`.
    virtual bool waitForKeysReleased(int timeoutMs) = 0;
    // Types Control+C; false when the keys could not be sent.
    virtual bool sendCopy() = 0;
};
