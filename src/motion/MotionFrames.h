#pragma once

#include <QByteArray>
#include <QCborMap>

#include <optional>

// The messages between the program and its animation process: CBOR maps, each
// preceded by its length as four bytes, most significant first. A length beyond
// the limit, or a frame that is not a map, breaks the stream for good: the other
// side is then treated as gone.
class MotionFrames
{
public:
    // Room for the largest document the engine loads, percent-encoding aside.
    static constexpr qsizetype maxFrame = 8 * 1024 * 1024;

    static QByteArray encode(const QCborMap &message);

    // Adds bytes read from the other side.
    void append(const QByteArray &bytes);
    // The next whole message, if one has arrived.
    std::optional<QCborMap> next();
    bool broken() const { return m_broken; }

private:
    QByteArray m_buffer;
    qsizetype m_read = 0;
    bool m_broken = false;
};
