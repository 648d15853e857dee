#pragma once

#include <QString>

// The brief floating panel that names a mode (and says "Brindlark is on").
class ModePanelService
{
public:
    virtual ~ModePanelService() = default;

    // Replaces any panel still showing; it fades out by itself and takes no clicks.
    virtual void show(const QString &name, const QString &symbol, const QString &detail) = 0;
    // Takes the panel away at once.
    virtual void hide() = 0;
};
