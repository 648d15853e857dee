#pragma once

// The typed-question panel; what the user sends there reaches AppModel::askTyped.
class TellPanelService
{
public:
    virtual ~TellPanelService() = default;

    virtual bool isOpen() const = 0;
    // Closes an open panel first, then opens it under the pointer, ready for typing.
    virtual void show() = 0;
    virtual void close() = 0;
};
