#pragma once

#include "platform/LoginItem.h"

// The login item as an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/app.brindlark.Brindlark.desktop, whose Exec line starts
// the program with "--autostart" so it can tell a login start from a user's start.
class AutostartLoginItem final : public LoginItem
{
public:
    // `program` is the executable the entry starts (by default this process's own).
    explicit AutostartLoginItem(QString program = QString());

    bool isEnabled() const override;
    bool setEnabled(bool enabled, QString *error = nullptr) override;

    // Where the entry lives.
    static QString entryPath();
    // The entry's text for a program path.
    static QByteArray entryContents(const QString &program);
    // A path quoted as one argument of an Exec line.
    static QString quoteExecArgument(const QString &argument);

    static constexpr const char *autostartArgument = "--autostart";

private:
    QString m_program;
};
