// A companion's byte stream arrives from the network in pieces of any size. The
// reader must never crash, never deliver a frame above its limit, and give the
// same frames however the stream is cut.
#include "companion/FrameReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses where the stream is cut; a small limit reaches the
    // over-limit path with short inputs.
    const qsizetype step = 1 + data[0] % 13;
    const qint64 limit = 1 + (data[0] >> 4) * 64;
    const QByteArrayView stream(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    FrameReader whole(limit);
    whole.feed(stream);
    QList<QByteArray> expected;
    while (whole.hasFrame())
        expected.append(whole.takeFrame());

    FrameReader pieces(limit);
    QList<QByteArray> got;
    for (qsizetype at = 0; at < stream.size(); at += step) {
        pieces.feed(stream.sliced(at, std::min(step, stream.size() - at)));
        while (pieces.hasFrame())
            got.append(pieces.takeFrame());
    }
    if (got != expected || pieces.overLimit() != whole.overLimit() || pieces.midFrame() != whole.midFrame())
        std::abort();
    for (const QByteArray &frame : got)
        if (frame.size() > limit)
            std::abort();
    return 0;
}
