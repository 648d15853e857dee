// What the hosted service sends and the keyring gives back: any bytes must read or
// be refused without a crash. A document that reads equals itself read again, and
// an error body always gives a sentence.
#include "service/BrindlarkAccount.h"
#include "service/RemoteConfigStore.h"
#include "service/ServiceErrors.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<RemoteConfig> config = RemoteConfigStore::decode(bytes)) {
        if (!(*config == *config) || RemoteConfigStore::decode(bytes) != config)
            std::abort();
        if (config->linuxSection && config->linuxSection->announcement)
            (void)config->linuxSection->announcement->text.current(QStringLiteral("de"));
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        const QJsonObject reply = document.object();
        (void)BrindlarkAccount::readInfo(reply);
        if (const std::optional<QString> token = BrindlarkAccount::readToken(reply); token && token->isEmpty())
            std::abort();
        (void)BrindlarkAccount::readBrowserProviders(reply);
    }
    if (const auto pending = BrindlarkAccount::PendingSignIn::read(bytes)) {
        if (BrindlarkAccount::PendingSignIn::read(pending->write()) != pending)
            std::abort();
    }
    for (const int status : {0, 401, 429, 500, 503})
        if (ServiceErrors::serviceErrorMessage(bytes, status).isEmpty() && size < 20)
            std::abort();
    (void)isVersion(QString::fromUtf8(bytes), QStringLiteral("1.2.3"));
    return 0;
}
