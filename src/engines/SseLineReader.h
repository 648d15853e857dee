#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Splits a server-sent event stream into lines as its bytes arrive. A line ends at a
// line feed, a carriage return or the pair of both, also when a chunk ends between the
// carriage return and its line feed; the last line may have no end at all. Lines are
// handed on as bytes, so a character cut across chunks arrives whole.
//
// A line longer than `maximumLineBytes` is refused: a server that sends bytes with no
// line end would otherwise grow the reader's memory for as long as it keeps sending.
class SseLineReader
{
public:
    // Far beyond any event of an answer (a long answer's event is a few kilobytes).
    static constexpr qsizetype maximumLineBytes = 8 * 1024 * 1024;

    // Calls onLine(QByteArrayView line) for each line the chunk completes, without its
    // end. onLine returns false to stop: feed then returns false at once, without
    // touching the reader again (the caller may have destroyed it). Feed also returns
    // false when a line grows beyond the limit; `lineTooLong` then tells so, and the
    // bytes held of that line are let go.
    template <typename OnLine>
    bool feed(QByteArrayView chunk, OnLine &&onLine);

    // Hands on the last line when the stream ended without a line end after it.
    template <typename OnLine>
    bool finish(OnLine &&onLine);

    // Bytes held of a line not yet ended.
    qsizetype pendingSize() const { return m_partial.size(); }
    // A line was longer than the limit; the reader takes nothing more.
    bool lineTooLong() const { return m_tooLong; }

private:
    bool refuseLongLine()
    {
        m_tooLong = true;
        m_partial = QByteArray();
        return false;
    }

    QByteArray m_partial;
    bool m_skipLineFeed = false; // the last chunk ended with a carriage return
    bool m_tooLong = false;
};

template <typename OnLine>
bool SseLineReader::feed(QByteArrayView chunk, OnLine &&onLine)
{
    if (m_tooLong)
        return false;
    const char *data = chunk.data();
    const qsizetype size = chunk.size();
    qsizetype start = 0;
    if (m_skipLineFeed && size > 0) {
        m_skipLineFeed = false;
        if (data[0] == '\n')
            start = 1;
    }
    for (qsizetype i = start; i < size; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        if (m_partial.size() + (i - start) > maximumLineBytes)
            return refuseLongLine();
        bool goOn;
        if (m_partial.isEmpty()) {
            goOn = onLine(QByteArrayView(data + start, i - start));
        } else {
            m_partial.append(data + start, i - start);
            goOn = onLine(QByteArrayView(m_partial));
        }
        if (!goOn)
            return false;
        m_partial.resize(0); // keeps its capacity for the next split line
        if (c == '\r') {
            if (i + 1 < size) {
                if (data[i + 1] == '\n')
                    ++i;
            } else {
                m_skipLineFeed = true;
            }
        }
        start = i + 1;
    }
    if (m_partial.size() + (size - start) > maximumLineBytes)
        return refuseLongLine();
    m_partial.append(data + start, size - start);
    return true;
}

template <typename OnLine>
bool SseLineReader::finish(OnLine &&onLine)
{
    m_skipLineFeed = false;
    if (m_tooLong)
        return false;
    if (m_partial.isEmpty())
        return true;
    const QByteArray last = std::move(m_partial);
    m_partial.clear();
    return onLine(QByteArrayView(last));
}
