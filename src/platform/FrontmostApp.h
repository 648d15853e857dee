#pragma once

#include <QString>

#include <optional>

// The application whose window is active. Main thread only.
class FrontmostApp
{
public:
    struct Info
    {
        qint64 pid = 0;
        // The desktop-file id (AppIdentity), the name every application list uses.
        QString appId;
        // The name to show.
        QString name;
        // The window's WM_CLASS class.
        QString windowClass;
        // A terminal emulator: Control+C would interrupt the program running in it.
        bool isTerminal = false;

        friend bool operator==(const Info &, const Info &) = default;
    };

    virtual ~FrontmostApp() = default;

    // None when no window is active or its owner is unknown.
    virtual std::optional<Info> current() = 0;
};
