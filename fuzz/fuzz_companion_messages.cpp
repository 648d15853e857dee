// Companion messages arrive from the network: any bytes must decode or be
// refused without a crash, and whatever decodes must encode and decode again.
// (Exact equality is not required: a lone surrogate in a JSON string is
// written back as U+FFFD.)
#include "companion/MacMessage.h"
#include "companion/PhoneMessage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<PhoneMessage> message = PhoneMessage::decode(bytes)) {
        if (!PhoneMessage::decode(message->encode()))
            std::abort();
    }
    if (const std::optional<MacMessage> message = MacMessage::decode(bytes)) {
        if (!MacMessage::decode(message->encode()))
            std::abort();
    }
    return 0;
}
