/*
 * Gathers an error body chunk by chunk up to a cap and then picks the type and message out of its
 * JSON.
 */
#include "engines/ErrorBodyReader.h"

#include <QJsonDocument>
#include <QJsonObject>

bool ErrorBodyReader::add(QByteArrayView chunk)
{
    // With a limit of 4 and 3 bytes held, a 5-byte chunk gives 2 bytes and fills the reader; a
    // body of exactly 4 bytes stays whole.
    const qsizetype take = qMin(chunk.size(), qMax<qsizetype>(wanted(), 0));
    m_body.append(chunk.data(), take);
    return isFull();
}

ErrorBodyReader::ServiceError ErrorBodyReader::serviceError() const
{
    ServiceError result;
    const QJsonDocument document = QJsonDocument::fromJson(m_body);
    if (!document.isObject())
        return result;
    const QJsonValue error = document.object().value(QLatin1String("error"));
    if (!error.isObject())
        return result;
    const QJsonObject object = error.toObject();
    if (const QJsonValue type = object.value(QLatin1String("type")); type.isString())
        result.type = type.toString();
    if (const QJsonValue message = object.value(QLatin1String("message")); message.isString())
        result.message = message.toString();
    return result;
}
