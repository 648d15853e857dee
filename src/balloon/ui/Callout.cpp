#include "balloon/ui/Callout.h"

#include "balloon/MarkdownParser.h"
#include "engines/CalloutLabels.h"

#include <QStringList>

namespace {

// The ways a label may be written, lower-cased, in the order they are tried.
QStringList prefixesOf(const QString &label)
{
    const QString l = label.toLower();
    const QString stars = QStringLiteral("**");
    return {
        stars + l + QStringLiteral(":**"),
        stars + l + QStringLiteral(" :**"),
        stars + l + QStringLiteral("\u00A0:**"),
        stars + l + QStringLiteral("\u202F:**"),
        stars + l + QStringLiteral("**:"),
        stars + l + QStringLiteral("** :"),
        stars + l + QStringLiteral("\uFF1A**"),
    };
}

} // namespace

std::optional<Callout> Callout::detect(const QString &text)
{
    if (!text.startsWith(QStringLiteral("**")))
        return std::nullopt;
    for (const CalloutLabels::Kind &kind : CalloutLabels::kinds()) {
        for (const QString &label : kind.names) {
            for (const QString &prefix : prefixesOf(label)) {
                // Letter case is compared on the text's own opening, lower-cased, so
                // that the body starts right after the prefix in the text as written.
                if (text.size() < prefix.size() || text.left(prefix.size()).toLower() != prefix)
                    continue;
                const QString body = MarkdownParser::strip(QStringView(text).mid(prefix.size())).toString();
                if (body.isEmpty())
                    return std::nullopt;
                return Callout{label, kind.symbol, body};
            }
        }
    }
    return std::nullopt;
}
