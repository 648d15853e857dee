#pragma once

#include <QString>

// The short name of the model provider: "OpenAI" (never translated) for the
// OpenAI sources, otherwise the localized "Claude by Anthropic".
QString providerLabel(bool isOpenAIKind);
