#pragma once

#include <QString>
#include <QWidget>

// A place in a window that screen readers read out when told, whether or not the
// window has the keyboard. Nothing else of a window that never takes the keyboard
// is heard (Orca reads only the active window); an object with the notification
// role that becomes showing is spoken whichever application is active, as
// "notification TITLE. TEXT". It draws nothing and takes no room, focus or click.
class SpokenNotice final : public QWidget
{
    Q_OBJECT

public:
    explicit SpokenNotice(QWidget *parent);

    // Has the text heard; the window must be showing.
    void say(const QString &title, const QString &text);

    QString title() const { return accessibleName(); }
    QString text() const { return accessibleDescription(); }
};
