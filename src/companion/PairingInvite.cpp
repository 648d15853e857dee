#include "companion/PairingInvite.h"

#include <QRandomGenerator>

namespace {

// One index into the alphabet without modulo bias: the high half of a
// 64×64-bit product is the index, and the few draws whose low half falls
// below 2^64 mod n are thrown away.
qsizetype unbiasedIndex(const PairingInvite::RandomSource &random, quint64 n)
{
    const quint64 threshold = (0 - n) % n; // 2^64 mod n
    for (;;) {
        const unsigned __int128 product = static_cast<unsigned __int128>(random()) * n;
        if (static_cast<quint64>(product) >= threshold)
            return static_cast<qsizetype>(product >> 64);
    }
}

QString percentEncoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString PairingInvite::newCode()
{
    return newCode([] { return QRandomGenerator::system()->generate64(); });
}

QString PairingInvite::newCode(const RandomSource &random)
{
    QString code;
    code.reserve(codeLength);
    for (qsizetype i = 0; i < codeLength; ++i)
        code.append(alphabet.at(unbiasedIndex(random, static_cast<quint64>(alphabet.size()))));
    return code;
}

QString PairingInvite::normalize(const QString &code)
{
    // toUpper applies the full mapping, so "ß" becomes "SS" and both count.
    const QString upper = code.toUpper();
    QString kept;
    kept.reserve(upper.size());
    for (const QChar c : upper) {
        if (alphabet.contains(c))
            kept.append(c);
    }
    return kept;
}

QString PairingInvite::displayCode(const QString &code)
{
    const QString normalized = normalize(code);
    QString shown;
    for (qsizetype at = 0; at < normalized.size(); at += 5) {
        if (at > 0)
            shown.append(u'-');
        shown.append(normalized.mid(at, 5));
    }
    return shown;
}

bool PairingInvite::isValid(const QString &code)
{
    return normalize(code).size() == codeLength;
}

QUrl PairingInvite::url() const
{
    // Values are percent-encoded beyond what a query strictly needs ("&", "=",
    // "+" and "#" included), so any URL parser gives back the exact text.
    QString query = QStringLiteral("c=") + normalize(code);
    if (macName)
        query += QStringLiteral("&n=") + percentEncoded(*macName);
    if (host)
        query += QStringLiteral("&h=") + percentEncoded(*host);
    if (port)
        query += QStringLiteral("&p=") + QString::number(*port);

    QUrl url;
    url.setScheme(QStringLiteral("brindlark"));
    url.setHost(QStringLiteral("pair"));
    url.setQuery(query, QUrl::StrictMode);
    Q_ASSERT(url.isValid());
    return url;
}

LinkParameters PairingInvite::linkParameters(const QString &code)
{
    return LinkParameters(normalize(code));
}
