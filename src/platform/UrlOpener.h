#pragma once

#include <QUrl>

// Opens a web page in the user's default browser. An interface so tests can record
// and visit the pages instead.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // True when the desktop took the page.
    virtual bool open(const QUrl &url) = 0;
};

// The desktop's own way (QDesktopServices), else `xdg-open <address>` started without
// a shell: offscreen there are no desktop services, and Qt would print the address in
// a warning. Never logs the address (a sign-in page carries its challenge).
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};
