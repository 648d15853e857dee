// The history file is read at every launch and may have been damaged or
// edited by hand: any bytes must decode or be refused without a crash, and
// whatever decodes must be written and read back. (A lone surrogate in a JSON
// string is written back as U+FFFD, so equality is checked from the first
// rewrite on.)
#include "history/Card.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QList<Card>> cards = Card::decodeList(bytes);
    if (!cards)
        return 0;
    const std::optional<QByteArray> first = Card::encodeList(*cards);
    if (!first)
        std::abort();
    const std::optional<QList<Card>> again = Card::decodeList(*first);
    if (!again)
        std::abort();
    const std::optional<QList<Card>> stable = Card::decodeList(*Card::encodeList(*again));
    if (!stable || *stable != *again)
        std::abort();
    return 0;
}
