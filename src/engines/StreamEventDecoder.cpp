#include "engines/StreamEventDecoder.h"

#include "engines/AnthropicStreamEvents.h"

#include <QJsonDocument>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

DecodedEvents StreamEventDecoder::decodeLine(QByteArrayView line)
{
    if (!line.startsWith("data:"))
        return {};
    qsizetype begin = 5;
    qsizetype end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    if (begin == end)
        return {};
    // The line is only borrowed for the parse; no copy of the bytes is made.
    const QByteArray json = QByteArray::fromRawData(line.data() + begin, end - begin);
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return {};
    return anthropicStreamEvents(document.object(), m_sawText);
}
