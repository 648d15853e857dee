#include "companion/FrameReader.h"

#include <algorithm>

FrameReader::FrameReader(qint64 limit)
    : m_limit(limit)
{
}

void FrameReader::feed(QByteArrayView bytes)
{
    qsizetype at = 0;
    const qsizetype size = bytes.size();
    while (at < size && !m_overLimit) {
        if (!m_inBody) {
            const qsizetype take = std::min<qsizetype>(4 - m_headerFill, size - at);
            std::copy_n(reinterpret_cast<const unsigned char *>(bytes.data()) + at, take, m_header + m_headerFill);
            m_headerFill += int(take);
            at += take;
            if (m_headerFill < 4)
                return;
            m_headerFill = 0;
            const qint64 length = (qint64(m_header[0]) << 24) | (qint64(m_header[1]) << 16)
                | (qint64(m_header[2]) << 8) | qint64(m_header[3]);
            if (length > m_limit) {
                m_overLimit = true;
                return;
            }
            if (length == 0) {
                m_ready.append(QByteArray());
                continue;
            }
            m_inBody = true;
            m_bodyLength = length;
            m_body.clear();
        }
        const qsizetype wanted = qsizetype(m_bodyLength - m_body.size());
        const qsizetype take = std::min(wanted, size - at);
        if (m_body.isEmpty() && take == wanted) {
            // The whole body is in this chunk: one copy, no growing.
            m_ready.append(QByteArray(bytes.data() + at, take));
        } else {
            m_body.append(bytes.data() + at, take);
            if (m_body.size() < m_bodyLength) {
                at += take;
                continue;
            }
            m_ready.append(std::exchange(m_body, QByteArray()));
        }
        at += take;
        m_inBody = false;
    }
}

QByteArray FrameReader::takeFrame()
{
    if (!hasFrame())
        return {};
    QByteArray frame = std::exchange(m_ready[m_nextReady], QByteArray());
    ++m_nextReady;
    if (m_nextReady == m_ready.size()) {
        m_ready.clear();
        m_nextReady = 0;
    }
    return frame;
}
