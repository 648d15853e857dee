/*
 * Turns CBOR maps into length-prefixed frames and cuts a byte stream back into maps; append()
 * collects pieces of any size and next() is called until it returns nothing.
 */
#include "motion/MotionFrames.h"

#include <QCborValue>
#include <QtEndian>

QByteArray MotionFrames::encode(const QCborMap &message)
{
    const QByteArray body = message.toCborValue().toCbor();
    QByteArray out(4, Qt::Uninitialized);
    // The prefix counts the body alone: 300 bytes give 00 00 01 2C.
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    out += body;
    return out;
}

void MotionFrames::append(const QByteArray &bytes)
{
    if (m_broken)
        return;
    // Drop what was read before growing, so the buffer stays one message long.
    if (m_read > 0) {
        m_buffer.remove(0, m_read);
        m_read = 0;
    }
    m_buffer += bytes;
}

std::optional<QCborMap> MotionFrames::next()
{
    if (m_broken || m_buffer.size() - m_read < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_read);
    if (qsizetype(length) > maxFrame) {
        m_broken = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // An incomplete frame leaves m_read where it is, so a later call reads the same length again
    // once more bytes are in.
    if (m_buffer.size() - m_read - 4 < qsizetype(length))
        return std::nullopt;
    QCborParserError error;
    const QCborValue value =
        QCborValue::fromCbor(m_buffer.mid(m_read + 4, qsizetype(length)), &error);
    m_read += 4 + qsizetype(length);
    if (error.error != QCborError::NoError || !value.isMap()) {
        m_broken = true;
        m_buffer.clear();
        m_read = 0;
        return std::nullopt;
    }
    return value.toMap();
}
