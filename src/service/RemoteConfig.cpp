/*
 * Reads the configuration document strictly into plain values, and holds the rules for its dates,
 * links and version numbers. RemoteConfig::read() parses the bytes and walks down through
 * readSection() and the small readers above it. These do not stop the walk on a bad value: they
 * note the failure in the shared StrictJson context and return something empty or partial. Their
 * results therefore count only once read() has found the context still ok at the end. webLink()
 * and isVersion() work later, when a value from the document is put to use.
 */
#include "service/RemoteConfig.h"

#include "core/AppLanguage.h"
#include "core/StrictJson.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

namespace {

using Object = StrictJson::Object;
using Value = StrictJson::Value;

// An absent link and a bad one both return nullopt; the difference is that a bad one also marks
// the document as failed. A new optional reader has to keep the two apart in the same way.
std::optional<QString> optionalLink(const Object &object, const QString &key)
{
    const std::optional<Value> value = object.optional(key);
    if (!value)
        return std::nullopt;
    const QString text = value->toString();
    // Tested before the link check, so a value that is not a string is not reported a second time
    // as "not a link".
    if (!object.ok())
        return std::nullopt;
    if (text.isEmpty() || !QUrl(text, QUrl::StrictMode).isValid()) {
        value->fail(QStringLiteral("not a link"));
        return std::nullopt;
    }
    return text;
}

QString requiredLink(const Object &object, const QString &key)
{
    const Value value = object.required(key);
    if (!object.ok())
        return {};
    // required() has checked presence; a null fails in toString.
    const QString text = value.toString();
    if (object.ok() && (text.isEmpty() || !QUrl(text, QUrl::StrictMode).isValid()))
        value.fail(QStringLiteral("not a link"));
    // The text is returned even after a failure; read() then drops the whole document, so it does
    // not get out.
    return text;
}

RemoteConfig::Localized readLocalized(const Object &object)
{
    RemoteConfig::Localized localized;
    // English is the one required language, because current() falls back to it: {"en": "Hi"} is a
    // complete text.
    localized.en = object.string(QStringLiteral("en"));
    localized.ar = object.optionalString(QStringLiteral("ar"));
    localized.fr = object.optionalString(QStringLiteral("fr"));
    localized.es = object.optionalString(QStringLiteral("es"));
    localized.de = object.optionalString(QStringLiteral("de"));
    return localized;
}

std::optional<Object> optionalObject(const Object &object, const QString &key)
{
    const std::optional<Value> value = object.optional(key);
    if (!value)
        return std::nullopt;
    Object inner = value->toObject();
    // toObject() notes a wrong type in the context but still returns an object, so the result is
    // tested before it is passed on.
    if (!object.ok())
        return std::nullopt;
    return inner;
}

std::optional<RemoteConfig::Localized> optionalLocalized(const Object &object, const QString &key)
{
    if (const std::optional<Object> inner = optionalObject(object, key))
        return readLocalized(*inner);
    return std::nullopt;
}

// Each part is filled in a local value and then stored even if one of its members failed. That is
// harmless only because read() tests the context after this returns; a new caller needs the same
// test.
RemoteConfig::Section readSection(const Object &object)
{
    RemoteConfig::Section section;
    if (const std::optional<Object> latest = optionalObject(object, QStringLiteral("latest"))) {
        RemoteConfig::Latest value;
        value.version = latest->string(QStringLiteral("version"));
        value.url = requiredLink(*latest, QStringLiteral("url"));
        value.notes = optionalLink(*latest, QStringLiteral("notes"));
        section.latest = value;
    }
    if (const std::optional<Object> minimum = optionalObject(object, QStringLiteral("minimum"))) {
        RemoteConfig::Minimum value;
        value.version = minimum->string(QStringLiteral("version"));
        value.message = optionalLocalized(*minimum, QStringLiteral("message"));
        section.minimum = value;
    }
    if (const std::optional<Object> companion = optionalObject(object, QStringLiteral("companion"))) {
        RemoteConfig::Companion value;
        value.status = companion->string(QStringLiteral("status"));
        value.appStore = optionalLink(*companion, QStringLiteral("appStore"));
        section.companion = value;
    }
    if (const std::optional<Object> hosted = optionalObject(object, QStringLiteral("hosted"))) {
        RemoteConfig::Hosted value;
        value.paused = hosted->boolean(QStringLiteral("paused"));
        value.message = optionalLocalized(*hosted, QStringLiteral("message"));
        section.hosted = value;
    }
    // Kept as plain text here, so a model name this program does not know leaves the document
    // readable.
    section.defaultModel = object.optionalString(QStringLiteral("defaultModel"));
    if (const std::optional<Object> announcement = optionalObject(object, QStringLiteral("announcement"))) {
        RemoteConfig::Announcement value;
        value.id = announcement->string(QStringLiteral("id"));
        value.text = readLocalized(announcement->object(QStringLiteral("text")));
        value.url = optionalLink(*announcement, QStringLiteral("url"));
        if (const std::optional<Value> until = announcement->optional(QStringLiteral("until"))) {
            const QString text = until->toString();
            // The date is parsed only if toString() worked; otherwise the first failure would be
            // followed by a misleading one about an empty date.
            if (announcement->ok()) {
                value.until = RemoteConfig::readDate(text);
                if (!value.until)
                    until->fail(QStringLiteral("Not a date: ") + text);
            }
        }
        section.announcement = value;
    }
    return section;
}

} // namespace

QString RemoteConfig::Localized::current(const QString &languageCode) const
{
    // Stays null for English and for codes not listed, such as "fr-CA" or "FR". A pointer to the
    // optional lets the last line tell an absent text, which falls back to English, from an empty
    // one, which is returned.
    const std::optional<QString> *chosen = nullptr;
    if (languageCode == QLatin1String("ar"))
        chosen = &ar;
    else if (languageCode == QLatin1String("fr"))
        chosen = &fr;
    else if (languageCode == QLatin1String("es"))
        chosen = &es;
    else if (languageCode == QLatin1String("de"))
        chosen = &de;
    return chosen && chosen->has_value() ? **chosen : en;
}

QString RemoteConfig::Localized::current() const
{
    return current(AppLanguage::appLanguageCode());
}

std::optional<RemoteConfig> RemoteConfig::read(const QByteArray &bytes)
{
    StrictJson::Context context;
    const QJsonValue json = StrictJson::parse(bytes, context);
    if (!context.ok())
        return std::nullopt;
    const Object top = Value(json, context).toObject();
    if (!context.ok())
        return std::nullopt;
    // A document without a "linux" member is still readable and leaves linuxSection unset. The
    // schema number is stored without judging it; RemoteConfigStore::decode() does that.
    RemoteConfig config;
    config.schema = top.integer(QStringLiteral("schema"));
    if (const std::optional<Object> section = optionalObject(top, QStringLiteral("linux")))
        config.linuxSection = readSection(*section);
    // The decisive test: failures noted anywhere in the section surface here and discard the
    // half-filled config.
    if (!context.ok())
        return std::nullopt;
    return config;
}

std::optional<QDateTime> RemoteConfig::readDate(const QString &text)
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the "Z", 9 the sign and 10
    // and 11 the offset. The code below goes by these numbers, so a new capturing group shifts
    // them.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?(?:(Z)|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // The fraction is cut or padded to three digits to give milliseconds: ".5" becomes "500", 500
    // ms and not 5, and ".123456" becomes 123. No fraction gives "000".
    const QTime time(number(4), number(5), number(6), int(match.capturedView(7).left(3).toString().leftJustified(3, QLatin1Char('0')).toInt()));
    // The pattern checks the shape alone; a 30 February or an hour of 24 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (!match.hasCaptured(8)) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // "+05:30" gives (5 * 60 + 30) * 60 = 19800 seconds, and "-05:30" gives -19800. With "Z"
        // the offset stays 0.
        offsetSeconds = (hours * 60 + minutes) * 60 * (match.capturedView(9) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime local(date, time, QTimeZone(offsetSeconds));
    // An offset can pass the checks above and still lie outside the range QTimeZone takes; the
    // invalid zone then makes the date invalid.
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

std::optional<QString> RemoteConfig::webLink(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return text;
}

namespace {

// A dotted part as a whole number: an optional sign and digits only, in 64 bits; else 0.
qint64 versionPart(QStringView part)
{
    QStringView digits = part;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return 0;
    // Tested by hand because toLongLong() is more lenient, for instance about spaces around the
    // number. "3b" and "+-5" both give 0.
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    // A minus stays in the text that is parsed, so the lowest 64-bit value still fits. A number
    // too large for 64 bits gives 0.
    const qint64 value = part.startsWith(QLatin1Char('+')) ? digits.toLongLong(&ok) : part.toLongLong(&ok);
    return ok ? value : 0;
}

QList<qint64> versionParts(const QString &version)
{
    QList<qint64> parts;
    // Empty parts are dropped, not counted as 0: "1..2" gives 1 and 2, and an empty version gives
    // an empty list.
    for (const QStringView part : QStringView(version).split(QLatin1Char('.'), Qt::SkipEmptyParts))
        parts.append(versionPart(part));
    return parts;
}

} // namespace

bool isVersion(const QString &a, const QString &olderThan)
{
    const QList<qint64> left = versionParts(a);
    const QList<qint64> right = versionParts(olderThan);
    // Parts compare as numbers, so "1.9" is older than "1.10". The shorter list is filled up with
    // 0, which makes "1.2" and "1.2.0" equal, and equal versions give false.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left[i] : 0;
        const qint64 y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x < y;
    }
    return false;
}
