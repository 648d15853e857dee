// Feeds arbitrary answer text to the Markdown parser and colours every code block
// it finds: nothing may crash or hang, every text a block holds must come from the
// input, the two ways of cutting lines must agree, and the colours must cover each
// code block exactly without splitting a user-perceived character.
#include "balloon/MarkdownParser.h"
#include "balloon/SyntaxHighlighter.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The first byte chooses UTF-8 or raw UTF-16 (lone surrogates and all).
QString decode(const uint8_t *data, size_t size)
{
    const bool utf16 = data[0] & 1;
    ++data;
    --size;
    if (!utf16)
        return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    return text;
}

void checkFromInput(const QString &input, const QString &text)
{
    for (const QStringView line : QStringView(text).split(u'\n'))
        check(input.contains(line));
}

void checkColours(const QString &code, const std::optional<QString> &language)
{
    const HighlightedCode result = SyntaxHighlighter::highlight(code, language, language.has_value());
    check(result.text == code);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, code);
    qsizetype position = 0;
    for (const HighlightedCode::Run &run : result.runs) {
        check(run.start == position && run.length > 0);
        position += run.length;
        finder.setPosition(position);
        check(finder.isAtBoundary());
    }
    check(position == code.size());
}

void walk(const QString &input, const QList<MDBlock> &blocks, int quotes, int lists)
{
    check(quotes <= 4 && lists <= 6);
    for (const MDBlock &block : blocks) {
        switch (block.kind) {
        case MDBlock::Kind::Heading:
            check(block.level >= 1 && block.level <= 6);
            checkFromInput(input, block.text);
            break;
        case MDBlock::Kind::Paragraph:
            check(!block.text.isEmpty());
            checkFromInput(input, block.text);
            break;
        case MDBlock::Kind::Code:
            checkFromInput(input, block.code);
            checkColours(block.code, block.language);
            break;
        case MDBlock::Kind::Motion:
            checkFromInput(input, block.html);
            break;
        case MDBlock::Kind::Quote:
            walk(input, block.blocks, quotes + 1, lists);
            break;
        case MDBlock::Kind::List:
            check(!block.items.isEmpty());
            for (const QList<MDBlock> &item : block.items)
                walk(input, item, quotes, lists + 1);
            break;
        case MDBlock::Kind::Table:
            check(!block.header.isEmpty());
            for (const QString &cell : block.header)
                check(input.contains(cell));
            for (const QStringList &row : block.rows) {
                for (const QString &cell : row)
                    check(input.contains(cell));
            }
            break;
        case MDBlock::Kind::Rule:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString input = decode(data, size);
    const QList<MDBlock> blocks = MarkdownParser::parseText(input);
    check(MarkdownParser::parse(MarkdownParser::splitLines(input)) == blocks);
    walk(input, blocks, 0, 0);
    return 0;
}
