#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The remote configuration from Brindlark's server as the controller uses it.
// Main thread only.
class RemoteConfigService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Fetches now and then every six hours.
    virtual void start() = 0;
    // The server's default model when it is a known Anthropic model id.
    virtual std::optional<QString> defaultModel() const = 0;
    // While hosted answers are paused: the server's message in the user's
    // language, or a built-in sentence; none otherwise.
    virtual std::optional<QString> hostedPausedMessage() const = 0;

Q_SIGNALS:
    // A new configuration arrived.
    void configChanged();
};
