// Desktop entry files come from whatever packages are installed, and the default
// route table from the system: any bytes must parse or be refused without a crash.
#include "platform/DesktopEntry.h"
#include "platform/NetworkAddress.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<DesktopEntry> entry = DesktopEntry::parse(bytes)) {
        const QString name = entry->name();
        const QString localized = entry->localizedValue(QStringLiteral("Name"), QStringLiteral("sr_RS.UTF-8@latin"));
        if (entry->value(QStringLiteral("Exec")).size() > bytes.size() || name.size() > bytes.size()
            || localized.size() > bytes.size())
            std::abort();
    }
    const QString iface = NetworkAddress::defaultRouteInterface(bytes);
    if (iface.size() > bytes.size())
        std::abort();
    return 0;
}
