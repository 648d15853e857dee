#pragma once

#include "engines/DecodedEvents.h"

#include <QByteArrayView>

// Decodes the lines of one Anthropic-style event stream. Lines that begin with "data:"
// carry one JSON object each; every other line (event names, comments, blank lines)
// and data that is not a JSON object is skipped. Keeps the stream's `sawText` flag.
class StreamEventDecoder
{
public:
    DecodedEvents decodeLine(QByteArrayView line);

    bool sawText() const { return m_sawText; }

private:
    bool m_sawText = false;
};
