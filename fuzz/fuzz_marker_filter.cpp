// Feeds streamed answers cut into pieces through the marker filter: it must never
// crash or hang, never show more text than it was given, never show a whole
// marker, and keep its collected markers within their bounds.
#include "engines/DirectiveParser.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// 0xFF never occurs in UTF-8: it cuts the input into pieces. 0xFE marks an
// engine reset before the next piece.
constexpr uint8_t kCut = 0xFF;
constexpr uint8_t kReset = 0xFE;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QString decode(const uint8_t *data, size_t size, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Raw UTF-16, lone surrogates and all.
    QString text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool utf16 = data[0] & 1;
    ++data;
    --size;

    DirectiveParser parser;
    qsizetype given = 0;
    qsizetype shown = 0;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != kCut && data[i] != kReset)
            continue;
        const QString piece = decode(data + start, i - start, utf16);
        const QString out = parser.consume(piece);
        given += piece.size();
        shown += out.size();
        check(!DirectiveParser::markerPattern().match(out).hasMatch());
        check(shown + parser.pending.size() <= given);
        check(parser.pending.isEmpty() || parser.pending == QStringLiteral("[")
              || DirectiveParser::isPossibleMarkerStart(parser.pending));
        check(parser.topics.size() <= 4);
        if (i < size && data[i] == kReset) {
            given -= parser.pending.size();
            parser.discardPending();
        }
        start = i + 1;
    }
    return 0;
}
