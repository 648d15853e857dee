// Reads arbitrary model replies as topic filing lines: never crashes or hangs,
// and every item it keeps holds one to four names of 1 to 48 characters.
#include "engines/TopicFiling.h"

#include "platform/TextUnits.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QMap<qint64, QStringList> filed = Prompts::parseTopicFiling(reply);
    for (const QStringList &names : filed) {
        if (names.isEmpty() || names.size() > 4)
            std::abort();
        for (const QString &name : names) {
            const qsizetype length = TextUnits::graphemeCount(name);
            if (length < 1 || length > 48 || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char(';')))
                std::abort();
        }
    }
    if (filed.size() > reply.count(QLatin1Char('\n')) + 1)
        std::abort();
    return 0;
}
