/*
 * Turns an error reported by the service into the one sentence the user reads. A ladder of rules
 * pairs an error type with an HTTP status, and the first rule that fits decides; after them come
 * the service's own message, then the bare status, then a general sentence, so the result is never
 * blank.
 */
#include "engines/EngineError.h"

namespace {

// An empty or blank message from the service would leave the user with no sentence at all.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

// Either half is enough, so a missing type or status does not stop a rule. When the two disagree,
// the earlier rule wins: type "overloaded_error" with status 429 gives the rate limit sentence.
bool matches(const std::optional<QString> &type, const char *ruleType,
             std::optional<qint64> status, qint64 ruleStatus)
{
    return (type && *type == QLatin1String(ruleType)) || (status && *status == ruleStatus);
}

} // namespace

QString EngineError::anthropicMessage(const std::optional<QString> &type,
                                      std::optional<qint64> status,
                                      const std::optional<QString> &serviceMessage)
{
    if (matches(type, "authentication_error", status, 401))
        return tr("The API key was rejected. Check it in Brindlark settings on your computer.");
    if (matches(type, "permission_error", status, 403))
        return hasText(serviceMessage) ? *serviceMessage
                                       : tr("This API key is not allowed to use that model.");
    if (matches(type, "not_found_error", status, 404))
        return hasText(serviceMessage) ? *serviceMessage
                                       : tr("That model is not available to this API key.");
    if (matches(type, "rate_limit_error", status, 429))
        return tr("Rate limit reached. Give it a moment and try again.");
    if (matches(type, "overloaded_error", status, 529))
        return tr("Claude is overloaded right now. Try again in a moment.");
    if (hasText(serviceMessage))
        return *serviceMessage;
    if (status)
        return tr("Anthropic's service had a problem (error %1). Try again in a minute.")
            .arg(*status);
    return tr("The request failed. Try again in a minute.");
}
