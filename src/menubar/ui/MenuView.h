#pragma once

#include "menubar/ui/MenuViewModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class GetStarted;
class LogoTile;
class MenuCombo;
class Notice;
class OnOffSwitch;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RecentRow;
class RemoteNotices;
class WrappedText;

// The content of the menu window, one column 350 pixels wide: header with the
// logo, status line and on/off switch; the notices; the quick settings; the ask
// box with the standing notes; the five latest answers; the shortcut hint; and
// History, Settings, Quit. Built once and updated in place from what the
// controller, its link, its history, the account and the remote configuration
// publish, at most once per event-loop turn and only while shown. Every control
// writes a setting or calls the controller; those that open a window or need the
// pointer first ask the window to close (closeRequested).
class MenuView : public QWidget
{
    Q_OBJECT

public:
    // Hands an address to the desktop (the browser); false when it could not.
    using Opener = std::function<bool(const QUrl &url)>;

    static constexpr int columnWidth = 350;

    MenuView(AppModel &model, std::function<void()> quit, Opener opener, QWidget *parent = nullptr);
    ~MenuView() override;

    const MenuViewModel &viewModel() const { return m_viewModel; }

    // The window is opening: refresh now, let the remote configuration refresh
    // itself when stale, and put the keyboard in the ask box.
    void opened();
    // Updates every control from the current state (in place).
    void refresh();
    // One refresh at the next event-loop turn, only while shown (else at opening).
    void scheduleRefresh();
    // How many refreshes have run (tests, benchmarks).
    int refreshCount() const { return m_refreshes; }

    QLineEdit *askBox() const { return m_ask; }
    // The focusable controls in visual (tab) order.
    QList<QWidget *> focusOrder() const;
    // The wanted height for the full column.
    int naturalHeight() const;

Q_SIGNALS:
    // The window should close before what follows (a window opens, a browser starts).
    void closeRequested();
    // The content's natural height may have changed.
    void contentChanged();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class NoteRow;

    void build();
    QWidget *buildHeader();
    QWidget *buildMiddle();
    QWidget *buildFooter();
    void applyLook(bool dark);
    void refreshNotices();
    void refreshMenus();
    void refreshNotes();
    void refreshRecent();
    void updateTabOrder();
    // Closes the window, then runs the action.
    void closeThen(const std::function<void()> &action);
    void ask();
    void forget(int index, const QString &text);
    void openRecent(const QUuid &card);
    void openAddress(const QUrl &url);

    AppModel &m_model;
    MenuViewModel m_viewModel;
    std::function<void()> m_quit;
    Opener m_opener;
    bool m_pending = false;
    bool m_dirty = true;
    int m_refreshes = 0;
    std::optional<bool> m_lookDark;

    LogoTile *m_logo = nullptr;
    QLabel *m_title = nullptr;
    WrappedText *m_status = nullptr;
    OnOffSwitch *m_switch = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_middle = nullptr;
    Notice *m_accessNotice = nullptr;
    Notice *m_captureNotice = nullptr;
    RemoteNotices *m_remote = nullptr;
    GetStarted *m_getStarted = nullptr;
    Notice *m_sourceNotice = nullptr;
    Notice *m_linkNotice = nullptr;
    QWidget *m_linkedRow = nullptr;
    QLabel *m_linkedIcon = nullptr;
    WrappedText *m_linkedText = nullptr;
    QWidget *m_offerRow = nullptr;
    Notice *m_companionNotice = nullptr;
    QWidget *m_noticesBox = nullptr;
    MenuCombo *m_modeMenu = nullptr;
    MenuCombo *m_showMenu = nullptr;
    MenuCombo *m_actionMenu = nullptr;
    MenuCombo *m_styleMenu = nullptr;
    QWidget *m_newChatRow = nullptr;
    QPushButton *m_newChat = nullptr;
    QWidget *m_askFrame = nullptr;
    QLabel *m_askIcon = nullptr;
    QLineEdit *m_ask = nullptr;
    QVBoxLayout *m_notesLayout = nullptr;
    QList<NoteRow *> m_noteRows;
    QWidget *m_recentDivider = nullptr;
    QWidget *m_recentSection = nullptr;
    QLabel *m_recentHeading = nullptr;
    QList<RecentRow *> m_recentRows;
    WrappedText *m_hint = nullptr;
    QPushButton *m_history = nullptr;
    QPushButton *m_settings = nullptr;
    QPushButton *m_quitButton = nullptr;
    MenuViewModel::ModeMenu m_shownModes;
    bool m_modesFilled = false;
};
