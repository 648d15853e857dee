/*
 * Builds the block values and decides when two of them are equal. Each factory starts from a
 * default MDBlock, sets the kind and the fields that belong to it, and leaves the rest alone.
 * Strings and lists arrive by value and are moved in, so a caller that gives up its argument
 * avoids a copy. Comparison goes by kind and recurses through quotes and lists, whose content is
 * made of blocks again.
 */
#include "balloon/MDBlock.h"

MDBlock MDBlock::heading(int level, QString text)
{
    MDBlock block;
    block.kind = Kind::Heading;
    block.level = level;
    block.text = std::move(text);
    return block;
}

MDBlock MDBlock::paragraph(QString text)
{
    MDBlock block;
    block.kind = Kind::Paragraph;
    block.text = std::move(text);
    return block;
}

MDBlock MDBlock::codeBlock(std::optional<QString> language, QString code, bool isOpen)
{
    MDBlock block;
    block.kind = Kind::Code;
    block.language = std::move(language);
    block.code = std::move(code);
    block.isOpen = isOpen;
    return block;
}

MDBlock MDBlock::motion(QString html, bool isOpen)
{
    MDBlock block;
    block.kind = Kind::Motion;
    block.html = std::move(html);
    block.isOpen = isOpen;
    return block;
}

MDBlock MDBlock::quote(QList<MDBlock> blocks)
{
    MDBlock block;
    block.kind = Kind::Quote;
    block.blocks = std::move(blocks);
    return block;
}

MDBlock MDBlock::list(bool ordered, int start, QList<QList<MDBlock>> items)
{
    MDBlock block;
    block.kind = Kind::List;
    block.ordered = ordered;
    block.start = start;
    block.items = std::move(items);
    return block;
}

MDBlock MDBlock::table(QStringList header, QList<QStringList> rows)
{
    MDBlock block;
    block.kind = Kind::Table;
    block.header = std::move(header);
    block.rows = std::move(rows);
    return block;
}

MDBlock MDBlock::rule()
{
    MDBlock block;
    block.kind = Kind::Rule;
    return block;
}

bool operator==(const MDBlock &a, const MDBlock &b)
{
    // The kinds must agree before any field is read. A field added to a kind also needs a place in
    // its case below, or blocks that differ only there compare equal.
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case MDBlock::Kind::Heading:
        return a.level == b.level && a.text == b.text;
    case MDBlock::Kind::Paragraph:
        return a.text == b.text;
    case MDBlock::Kind::Code:
        // A closing fence changes isOpen but not the code, so its arrival alone makes the block
        // unequal.
        return a.language == b.language && a.code == b.code && a.isOpen == b.isOpen;
    case MDBlock::Kind::Motion:
        return a.html == b.html && a.isOpen == b.isOpen;
    case MDBlock::Kind::Quote:
        return a.blocks == b.blocks;
    case MDBlock::Kind::List:
        return a.ordered == b.ordered && a.start == b.start && a.items == b.items;
    case MDBlock::Kind::Table:
        return a.header == b.header && a.rows == b.rows;
    case MDBlock::Kind::Rule:
        return true;
    }
    return false;
}
