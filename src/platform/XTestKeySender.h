#pragma once

#include "platform/KeySender.h"

#include <QtGlobal>

#include <xcb/xcb.h>

struct _XCBKeySymbols;

// Types keys with the XTest extension on a connection of its own, opened on first
// use by the thread that uses it (the selection reader's).
class XTestKeySender final : public KeySender
{
public:
    XTestKeySender() = default;
    ~XTestKeySender() override;
    XTestKeySender(const XTestKeySender &) = delete;
    XTestKeySender &operator=(const XTestKeySender &) = delete;

    bool waitForKeysReleased(int timeoutMs) override;
    bool sendCopy() override;

private:
    bool connect();
    bool anyKeyHeld();

    xcb_connection_t *m_connection = nullptr;
    _XCBKeySymbols *m_keySymbols = nullptr;
    bool m_failed = false;
};
