#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class AppModel;
class QAction;
class QMenu;
class QSystemTrayIcon;

// The program's icon in the desktop's tray: a highlighter while capturing, a
// crossed-out pencil otherwise; kept while the menu-bar icon setting is on, so
// that a tray started later (a panel at login) shows it. A click says where the
// icon and the pointer are (the menu window opens from there); the context menu
// offers the capture switch, Settings and Quit.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(AppModel &model, QObject *parent = nullptr);
    ~TrayIcon() override;

    // The desktop has a tray to show the icon in.
    static bool available();
    // The symbol name for the capture state.
    static QString symbolFor(bool capturing);

    // The icon is kept for the tray (shown as soon as one exists).
    bool isShown() const;
    QString currentSymbol() const { return m_symbol; }
    // The icon's rectangle on the desktop; empty when the tray does not say.
    QRect geometry() const;

Q_SIGNALS:
    void quitRequested();
    // A click on the icon: its rectangle (empty when unknown) and the pointer then.
    void clicked(const QRect &icon, const QPoint &pointer);

private:
    void refresh();

    AppModel &m_model;
    QSystemTrayIcon *m_tray;
    QMenu *m_menu;
    QAction *m_captureAction;
    QString m_symbol;
};
