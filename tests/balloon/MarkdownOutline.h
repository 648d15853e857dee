/*
 * Turns parsed Markdown blocks into one string that a test can compare. The list overload joins
 * what the block overload gives for each block, and the block overload calls the list overload
 * again for quotes and list items, so nested content comes out inside braces.
 */
#pragma once

#include "balloon/MDBlock.h"

#include <QStringList>

// A one-line outline of parsed blocks, so that a table row can state a whole parse:
//   H2:Title   P:a⏎b   Code[json,open]:x   Motion[open]:x   Quote{…}
//   UL{• P:a • P:b}   OL3{• …}   Table[a,b]{1 / 2,3}   Rule
// Blocks are separated by " ; ", line feeds show as ⏎ and carriage returns as ␍.
inline QString outlineText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
    out.replace(QLatin1Char('\r'), QStringLiteral("␍"));
    return out;
}

// Declared ahead because the overload below calls it for the contents of quotes and list items.
inline QString outline(const QList<MDBlock> &blocks);

inline QString outline(const MDBlock &block)
{
    switch (block.kind) {
    case MDBlock::Kind::Heading:
        // The level goes in first, so a %1 or %2 inside the heading text is not taken for a
        // placeholder.
        return QStringLiteral("H%1:%2").arg(block.level).arg(outlineText(block.text));
    case MDBlock::Kind::Paragraph:
        return QStringLiteral("P:") + outlineText(block.text);
    case MDBlock::Kind::Code:
        // A block without a language shows a dash: an open one with the code x gives
        // Code[-,open]:x.
        return QStringLiteral("Code[%1%2]:%3")
            .arg(block.language ? outlineText(*block.language) : QStringLiteral("-"),
                 block.isOpen ? QStringLiteral(",open") : QString(), outlineText(block.code));
    case MDBlock::Kind::Motion:
        return QStringLiteral("Motion[%1]:%2").arg(block.isOpen ? QStringLiteral("open") : QString(),
                                                   outlineText(block.html));
    case MDBlock::Kind::Quote:
        return QStringLiteral("Quote{") + outline(block.blocks) + QLatin1Char('}');
    case MDBlock::Kind::List: {
        QString out = block.ordered ? QStringLiteral("OL%1{").arg(block.start) : QStringLiteral("UL{");
        for (qsizetype i = 0; i < block.items.size(); ++i) {
            // An item is a block list of its own: a first item with paragraphs a and b and a
            // second with c give UL{• P:a ; P:b • P:c}.
            out += (i == 0 ? QStringLiteral("• ") : QStringLiteral(" • ")) + outline(block.items[i]);
        }
        return out + QLatin1Char('}');
    }
    case MDBlock::Kind::Table: {
        QStringList rows;
        for (const QStringList &row : block.rows)
            rows << row.join(QLatin1Char(','));
        return QStringLiteral("Table[%1]{%2}").arg(block.header.join(QLatin1Char(',')), rows.join(QStringLiteral(" / ")));
    }
    case MDBlock::Kind::Rule:
        return QStringLiteral("Rule");
    }
    return {};
}

inline QString outline(const QList<MDBlock> &blocks)
{
    QStringList parts;
    for (const MDBlock &block : blocks)
        parts << outline(block);
    return parts.join(QStringLiteral(" ; "));
}
