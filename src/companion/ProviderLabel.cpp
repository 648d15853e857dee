/*
 * Picks the provider's label by kind; only the Claude text goes through the translation lookup.
 */
#include "companion/ProviderLabel.h"

#include <QCoreApplication>

QString providerLabel(bool isOpenAIKind)
{
    if (isOpenAIKind)
        return QStringLiteral("OpenAI");
    return QCoreApplication::translate("Brindlark", QT_TRANSLATE_NOOP("Brindlark", "Claude by Anthropic"));
}
