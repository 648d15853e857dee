#pragma once

#include <QtGlobal>

// The companion link's frames: a 4-byte big-endian length, then one JSON message.
// A receiver drops the connection on a longer payload, so a sender must never
// send one: the companion would reconnect and be dropped again each time.
namespace FrameLimit {

// The longest payload a receiver accepts, in bytes (32 MiB, inclusive).
inline constexpr qint64 maximumPayload = 0x2000000;

} // namespace FrameLimit
