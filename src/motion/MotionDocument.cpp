/*
 * Wraps the model's markup in a complete page, names a load by a key and measures whether the page
 * fits into one data: address. build() puts the policy and the base style ahead of the markup, and
 * fitsEngine() takes the finished page, because the wrapper counts against the limit too.
 */
#include "motion/MotionDocument.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>

namespace {

// Both sets define the same names, so markup that uses var(--fg) follows the appearance without a
// change.
const char *const kLightVariables =
    "--fg:#1A1A1E;--muted:#7C7D84;--surface:#F1EDE5;--accent:#E0A800;--accent2:#1F6FEB;--good:#1E8E3E;--bad:#C5221F;";
const char *const kDarkVariables =
    "--fg:#F3F1EC;--muted:#8F8E89;--surface:#1F2024;--accent:#FFD84D;--accent2:#7AB3FF;--good:#5BD778;--bad:#FF7B72;";

// setHtml() hands the engine a data: address of this form.
const QByteArray kAddressPrefix = QByteArrayLiteral("data:text/html;charset=UTF-8,");

} // namespace

QString MotionDocument::build(const QString &html, bool dark)
{
    static const QRegularExpression doctype(QStringLiteral("<!doctype[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString markup = html;
    const QRegularExpressionMatch match = doctype.match(markup);
    // The first doctype is cut wherever it stands; the page gets its own at the very start, which
    // keeps the engine out of quirks mode.
    if (match.hasMatch())
        markup.remove(match.capturedStart(), match.capturedLength());

    QString out;
    out.reserve(markup.size() + 1024);
    out += QStringLiteral("<!doctype html>\n");
    out += QStringLiteral("<meta charset=\"utf-8\">\n");
    // A policy in a meta tag governs only what follows it, so it must stay ahead of the markup.
    out += QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
                          "'unsafe-inline'; script-src 'unsafe-inline'; img-src data: blob:; font-src data:; "
                          "media-src data: blob:\">\n");
    out += QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, maximum-scale=1, "
                          "user-scalable=no\">\n");
    out += QStringLiteral("<style>\n");
    out += QStringLiteral(":root{color-scheme:") + (dark ? QStringLiteral("dark") : QStringLiteral("light"))
        + u';' + QLatin1String(dark ? kDarkVariables : kLightVariables) + QStringLiteral("}\n");
    out += QStringLiteral("html,body{margin:0;padding:0;width:100%;height:100%;background:transparent;"
                          "color:var(--fg);font:15px -apple-system,system-ui,sans-serif;overflow:hidden;"
                          "-webkit-user-select:none;-webkit-touch-callout:none}\n");
    out += QStringLiteral("body{display:flex;align-items:center;justify-content:center}\n");
    out += QStringLiteral("svg,canvas{display:block;width:100%;height:100%;max-width:100vw;max-height:100vh}\n");
    out += QStringLiteral("</style>\n");
    // Coming last, the markup's rules win over the base style at equal specificity.
    out += markup;
    return out;
}

// Replay 2 in dark gives "2|dark|" and the hash, so replaying unchanged markup still changes the
// key.
QString MotionDocument::loadKey(const QString &html, int replay, bool dark)
{
    return QString::number(replay) + u'|' + (dark ? QStringLiteral("dark") : QStringLiteral("light")) + u'|'
        + QString::number(qHash(html));
}

bool MotionDocument::fitsEngine(const QString &document)
{
    const QByteArray utf8 = document.toUtf8();
    // Cheap bound first: percent-encoding at most triples the bytes.
    if (kAddressPrefix.size() + utf8.size() * 3 <= maxAddressLength)
        return true;
    if (kAddressPrefix.size() + utf8.size() > maxAddressLength)
        return false;
    // Only sizes between the two bounds pay for the encoding: 1,000,000 bytes could triple past
    // 2,097,152 but might also stay below it.
    return kAddressPrefix.size() + utf8.toPercentEncoding().size() <= maxAddressLength;
}
