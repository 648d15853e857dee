#pragma once

#include "companion/FrameLimit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Turns the bytes of one connection into frames: a 4-byte big-endian length,
// then that many payload bytes. Pure: bytes in, frames out. A length above the
// limit ends the reader for good (the connection must close); later bytes are
// ignored. A body grows as its bytes arrive: nothing is reserved up front for
// the length a peer announces.
class FrameReader
{
public:
    explicit FrameReader(qint64 limit = FrameLimit::maximumPayload);

    // Reads all of `bytes`; every frame they complete waits, in order, for takeFrame.
    void feed(QByteArrayView bytes);

    bool hasFrame() const { return m_ready.size() > m_nextReady; }
    // The oldest complete payload; only when hasFrame().
    QByteArray takeFrame();

    // A length above the limit was announced; nothing more is read.
    bool overLimit() const { return m_overLimit; }
    // Part of a frame (header or body) has arrived but not all of it: a stream
    // that ends now was cut short.
    bool midFrame() const { return m_headerFill > 0 || m_inBody; }

private:
    qint64 m_limit;
    unsigned char m_header[4] = {};
    int m_headerFill = 0;
    bool m_inBody = false;
    qint64 m_bodyLength = 0;
    QByteArray m_body;
    QList<QByteArray> m_ready;
    qsizetype m_nextReady = 0;
    bool m_overLimit = false;
};
