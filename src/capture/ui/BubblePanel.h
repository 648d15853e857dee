#pragma once

#include <QWidget>

class BubbleView;

// The Send bubble's window: frameless, above other windows, on every
// workspace, never given the keyboard, and pressed by the very first click
// while another application stays active. On X11 it is an override-redirect
// window, which the window manager neither frames, focuses nor keeps off
// other workspaces.
class BubblePanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int margin = 3;

    explicit BubblePanel(QWidget *parent = nullptr);

    BubbleView *button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    BubbleView *m_button;
    bool m_translucent;
};
