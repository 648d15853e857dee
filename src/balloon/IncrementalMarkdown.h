#pragma once

#include "balloon/MDBlock.h"

#include <QList>
#include <QString>

// The blocks of an answer that grows a piece at a time, equal at every step to
// MarkdownParser::parseText() of the whole text, without parsing the whole text
// again for each piece.
//
// The parser only looks forward, and at the start of each block it has nothing
// pending, so the blocks from one block's first line on depend only on the lines
// from there on. The blocks before the last block that begins on a complete,
// unchanged line were decided by unchanged lines and stay; parsing starts again
// at that block. Any other change (a reset, trimmed trailing space) falls back to
// as much of the old text as is still the same.
class IncrementalMarkdown
{
public:
    // Takes the whole current text; returns the index of the first block that may
    // differ from the blocks of the text before (the ones before it are unchanged).
    qsizetype update(const QString &text);

    const QString &text() const { return m_text; }
    const QList<MDBlock> &blocks() const { return m_blocks; }
    // Where in the text each block's first line starts.
    const QList<qsizetype> &blockStarts() const { return m_starts; }

private:
    QString m_text;
    QList<MDBlock> m_blocks;
    QList<qsizetype> m_starts;
    bool m_parsed = false;
};
