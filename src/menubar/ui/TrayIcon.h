#pragma once

#include <QObject>
#include <QPointer>

class AppModel;
class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// The program's icon in the desktop's tray: a highlighter while capturing, a
// crossed-out pencil otherwise; shown while the menu-bar icon setting is on and
// the desktop has a tray. A click opens a small window with the state and the
// capture switch (it stands where the menu window will be); the context menu
// offers Settings and Quit.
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

    bool isShown() const;
    QString currentSymbol() const { return m_symbol; }
    // Opens (or closes) the small window beside the icon.
    void togglePanel();

Q_SIGNALS:
    void quitRequested();

private:
    void refresh();
    void refreshPanel();

    AppModel &m_model;
    QSystemTrayIcon *m_tray;
    QMenu *m_menu;
    QAction *m_captureAction;
    QString m_symbol;
    QPointer<QWidget> m_panel;
    QPointer<QLabel> m_status;
};
