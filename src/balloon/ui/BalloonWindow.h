#pragma once

#include "balloon/BalloonSurface.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVariantAnimation;

// The window that shows one balloon. It floats above other windows on every
// workspace, stays out of the task bar, and is shown without taking focus from
// the application the user is reading; it takes the keyboard only when asked to
// (the follow-up field), and lets every click through while faded. A drag on its
// background (what no text, control or scroll bar takes) carries it, and in window
// mode its edges and corners size it; the window manager does both.
class BalloonWindow final : public QWidget, public BalloonSurface
{
    Q_OBJECT

public:
    explicit BalloonWindow(BalloonState &state, QWidget *parent = nullptr);
    ~BalloonWindow() override;

    // Puts the balloon's view in the window. answerArea is the view's own scrolling
    // answer, the one the keyboard scrolls.
    void setView(QWidget *view, QScrollArea *answerArea);

    // Lets the window take the keyboard (the follow-up field was clicked) and asks for it;
    // `actTime` is the X time of the user's act that asked, else the last press inside.
    void takeKeyboard(std::optional<quint32> actTime = std::nullopt);

    // BalloonSurface
    QRectF frame() const override;
    void setFrame(const QRectF &frame, bool animated) override;
    void setAlpha(double alpha, int durationMs) override;
    void showWithoutFocus() override;
    void hide() override;
    void setClickThrough(bool through) override;
    bool hasKeyboardFocus() const override;
    void giveUpFocus() override;
    void applyMode(BalloonMode mode) override;
    std::optional<QRectF> availableArea() const override;
    void layoutNow() override;
    std::optional<ScrollPosition> answerScroll() const override;
    void scrollAnswerTo(double position, int durationMs) override;

    static constexpr qreal cornerRadius = 14;
    // The width of the edges that size a window, and the reach of its corners.
    static constexpr int edgeWidth = 4;
    static constexpr int cornerReach = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setFloatingFlags(bool acceptsFocus);
    void placeEdges();
    // Cuts the rounded corners with a mask where their transparency would not show.
    void cutCorners();

    // A press on the background: where the pointer and the window were.
    struct Drag
    {
        QPoint pointer;
        QPoint origin;
        bool moving = false;
    };

    // Restores the place the logic gave the window once the window manager has mapped it.
    void keepPlacement();

    BalloonState &m_state;
    QPointer<QScrollArea> m_answerArea;
    // The frame the logic gave the window while it is not yet on screen. Until the
    // window manager has mapped it, the window's own geometry can report a place it
    // never had (openbox answers a resize made while it maps the window with 0,0),
    // so this is the frame that counts.
    std::optional<QRect> m_placement;
    QVariantAnimation *m_alphaAnimation;
    QVariantAnimation *m_scrollAnimation;
    QList<QWidget *> m_edges;
    std::optional<Drag> m_drag;
    // Made with a translucent background (a compositing manager ran then).
    const bool m_translucent;
    const bool m_nativeFocus;
    bool m_focused = false;
    // The window that had the keyboard before the balloon took it, 0 for none.
    quintptr m_keyboardFrom = 0;
    // The window the keyboard went back to on Escape in window mode, which this
    // window stays above once the keyboard has gone; 0 for none.
    quintptr m_stayAbove = 0;
    // The X time of the last press inside the window.
    quint32 m_pressTime = 0;
    // Brought to the front once the window manager has mapped it.
    bool m_frontOnExpose = false;
    bool m_clickThrough = false;
    BalloonMode m_mode = BalloonMode::Balloon;
};
