#pragma once

#include "menubar/ui/MenuView.h"

#include <QElapsedTimer>
#include <QRect>
#include <QWidget>

class AppModel;

// Our menu-bar extra: a pop-up window that hangs from the tray icon (or opens by
// the pointer where the tray does not say where its icon is) and holds MenuView.
// As a pop-up it holds the pointer and keyboard while open, so the ask box gets
// typing though the window manager never focuses it; a press outside, Escape or
// a click on the icon close it. Made once, then only hidden, so the ask box
// keeps its text between openings.
class MenuWindow : public QWidget
{
    Q_OBJECT

public:
    MenuWindow(AppModel &model, std::function<void()> quit, MenuView::Opener opener, QWidget *parent = nullptr);

    MenuView *view() const { return m_view; }

    // A click on the tray icon: opens the window, or closes it when open. `icon`
    // is the icon's rectangle (empty: unknown), `pointer` where the pointer was.
    void toggle(const QRect &icon, const QPoint &pointer);
    // Opens (or re-places) the window; false when there is no screen.
    bool open(const QRect &icon, const QPoint &pointer);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void place();

    AppModel &m_model;
    MenuView *m_view;
    QRect m_icon;
    QPoint m_pointer;
    QElapsedTimer m_hiddenAt;
};
