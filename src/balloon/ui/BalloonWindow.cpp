#include "balloon/ui/BalloonWindow.h"

#include "balloon/ui/BalloonDesktop.h"
#include "balloon/ui/BalloonStyle.h"
#include "balloon/ui/ReaderQuiet.h"
#include "platform/CompositingWatch.h"
#include "platform/FloatingWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <utility>

namespace {
constexpr Qt::WindowFlags floatingFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

// One edge or corner of a window-mode balloon: a press on it hands the sizing to
// the window manager, which keeps to the window's minimum size. It paints
// nothing; the balloon shows through.
class SizingEdge final : public QWidget
{
public:
    SizingEdge(Qt::Edges edges, QWidget *parent)
        : QWidget(parent), m_edges(edges)
    {
        setCursor(cursorFor(edges));
        hide();
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QWindow *handle = window()->windowHandle();
        if (event->button() != Qt::LeftButton || !handle || !handle->startSystemResize(m_edges))
            event->ignore();
    }

private:
    static Qt::CursorShape cursorFor(Qt::Edges edges)
    {
        if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
            return Qt::SizeFDiagCursor;
        if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
            return Qt::SizeBDiagCursor;
        return edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }

    const Qt::Edges m_edges;
};
} // namespace

BalloonWindow::BalloonWindow(BalloonState &state, QWidget *parent)
    : QWidget(parent, floatingFlags)
    , m_state(state)
    , m_alphaAnimation(new QVariantAnimation(this))
    , m_scrollAnimation(new QVariantAnimation(this))
    , m_translucent(CompositingWatch::shared().runs())
    , m_nativeFocus(FloatingWindow::reportsKeyboardFocus())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Its one name, for the window manager and for a screen reader alike.
    setWindowTitle(tr("Brindlark answer"));
    // A screen reader hears a balloon that never had the keyboard through its notice only.
    ReaderQuiet::holdUntilActive(this);
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The balloon's logic sizes the window (down to a 36-pixel bar), not the view's minimum.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    resize(384, 150);
    for (const Qt::Edges edges :
         {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge), Qt::Edges(Qt::BottomEdge),
          Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge, Qt::BottomEdge | Qt::LeftEdge,
          Qt::BottomEdge | Qt::RightEdge})
        m_edges.append(new SizingEdge(edges, this));

    connect(m_alphaAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setWindowOpacity(value.toDouble()); });
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_answerArea)
            m_answerArea->verticalScrollBar()->setValue(qRound(value.toDouble()));
    });
    // Presses, keys and scrolling anywhere inside end a peek.
    qApp->installEventFilter(this);
    // A compositing manager that starts or stops while the balloon shows.
    connect(&CompositingWatch::shared(), &CompositingWatch::changed, this, [this] {
        cutCorners();
        update();
    });
}

BalloonWindow::~BalloonWindow()
{
    qApp->removeEventFilter(this);
}

void BalloonWindow::setView(QWidget *view, QScrollArea *answerArea)
{
    layout()->addWidget(view);
    m_answerArea = answerArea;
}

QRectF BalloonWindow::frame() const
{
    return QRectF(m_placement.value_or(geometry()));
}

void BalloonWindow::setFrame(const QRectF &frame, bool)
{
    const QRect rect = frame.toAlignedRect();
    const QWindow *handle = windowHandle();
    if (!handle || !handle->isExposed())
        m_placement = rect;
    // Moves are immediate: an animated resize would fight the measurements that follow.
    setGeometry(rect);
}

void BalloonWindow::keepPlacement()
{
    const std::optional<QRect> placement = std::exchange(m_placement, std::nullopt);
    if (placement && geometry() != *placement)
        setGeometry(*placement);
}

void BalloonWindow::setAlpha(double alpha, int durationMs)
{
    m_alphaAnimation->stop();
    if (durationMs <= 0 || !isVisible()) {
        setWindowOpacity(alpha);
        return;
    }
    m_alphaAnimation->setStartValue(windowOpacity());
    m_alphaAnimation->setEndValue(alpha);
    m_alphaAnimation->setDuration(durationMs);
    m_alphaAnimation->start();
}

void BalloonWindow::showWithoutFocus()
{
    if (!isVisible()) {
        winId();
        FloatingWindow::keepOnEveryWorkspace(windowHandle());
        FloatingWindow::leaveWindowGroup(windowHandle());
        // The window manager only takes the request once it manages the window.
        m_frontOnExpose = true;
        show();
        raise();
        return;
    }
    // Not raise(): xfwm4 gives the keyboard to a window that asks to be raised.
    FloatingWindow::orderFront(windowHandle());
}

void BalloonWindow::hide()
{
    if (m_focused)
        giveUpFocus();
    m_frontOnExpose = false;
    m_placement.reset();
    m_alphaAnimation->stop();
    m_scrollAnimation->stop();
    QWidget::hide();
}

void BalloonWindow::setClickThrough(bool through)
{
    // A window that lets clicks through receives no keys either: the keyboard goes back first.
    if (through && m_focused)
        giveUpFocus();
    m_clickThrough = through;
    // On the live window: setWindowFlags would hide and recreate it.
    FloatingWindow::setClickThrough(windowHandle(), through);
    // Brought back, the balloon is sized from the size Qt believes it has; a window
    // manager's late report can have left Qt believing a size the window no longer has.
    if (!through && isVisible() && m_mode != BalloonMode::Window) {
        if (const QSize held = FloatingWindow::serverSize(windowHandle()); held.isValid() && held != size())
            resize(held);
    }
}

bool BalloonWindow::hasKeyboardFocus() const
{
    return m_focused;
}

void BalloonWindow::takeKeyboard(std::optional<quint32> actTime)
{
    if (m_mode != BalloonMode::Window)
        setFloatingFlags(true);
    QWindow *window = windowHandle();
    if (!window)
        return;
    if (!FloatingWindow::reportsKeyboardFocus()) {
        window->requestActivate();
        return;
    }
    // Where the keyboard goes back to when the balloon stops taking input.
    if (const quintptr active = FloatingWindow::activeWindow(); active != 0 && active != quintptr(winId()))
        m_keyboardFrom = active;
    FloatingWindow::requestKeyboard(window, actTime.value_or(m_pressTime));
}

void BalloonWindow::giveUpFocus()
{
    // Nothing keeps Qt's focus: a field hidden in the bar would hand it to the
    // next control, which would show its focus ring when the balloon comes back.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // Refusing the keyboard first: a window manager that chooses where it goes must not choose this window.
    if (m_mode != BalloonMode::Window)
        setFloatingFlags(false);
    if (m_focused) {
        // The manager raises the window it gives the keyboard to; a window (which
        // stays out of the task bar, so nothing else brings it back) stays over it.
        const bool staysInFront = m_mode == BalloonMode::Window && isVisible();
        const quintptr to = FloatingWindow::giveKeyboardBack(windowHandle(), m_keyboardFrom, staysInFront);
        if (staysInFront) {
            FloatingWindow::orderAbove(windowHandle(), to);
            // Again once the keyboard has gone: a manager may raise that window only then.
            m_stayAbove = to;
        }
    }
    m_keyboardFrom = 0;
    m_focused = false;
}

void BalloonWindow::setFloatingFlags(bool acceptsFocus)
{
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowDoesNotAcceptFocus, !acceptsFocus);
}

void BalloonWindow::applyMode(BalloonMode mode)
{
    m_mode = mode;
    const bool window = mode == BalloonMode::Window;
    setMinimumSize(window ? QSize(380, 300) : QSize(0, 0));
    if (QWindow *handle = windowHandle()) {
        // Flags on the live window: setWindowFlags would hide and recreate it.
        handle->setFlag(Qt::WindowStaysOnTopHint, !window);
        if (window)
            handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        // A window manager puts a window that changes level under the one in use
        // (openbox does): bring it back to the front, still without the keyboard.
        if (isVisible())
            raise();
    } else {
        // Not made yet (a card opened as a window): it is made at its level.
        setWindowFlag(Qt::WindowStaysOnTopHint, !window);
        if (window)
            setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    }
    for (QWidget *edge : std::as_const(m_edges)) {
        edge->setVisible(window);
        edge->raise();
    }
    update();
}

std::optional<QRectF> BalloonWindow::availableArea() const
{
    if (QScreen *screen = QGuiApplication::screenAt(frame().center().toPoint()))
        return QRectF(screen->availableGeometry());
    // Off every screen: the one the user works on.
    const auto main = BalloonGeometry::mainScreen(BalloonDesktop::pointerPosition(), BalloonDesktop::screens());
    return main ? std::optional<QRectF>(main->available) : std::nullopt;
}

void BalloonWindow::layoutNow()
{
    layout()->activate();
}

std::optional<BalloonSurface::ScrollPosition> BalloonWindow::answerScroll() const
{
    if (!m_answerArea || !m_answerArea->widget())
        return std::nullopt;
    const QScrollBar *bar = m_answerArea->verticalScrollBar();
    return ScrollPosition{double(bar->value()), double(m_answerArea->widget()->height()),
                          double(m_answerArea->viewport()->height())};
}

void BalloonWindow::scrollAnswerTo(double position, int durationMs)
{
    if (!m_answerArea)
        return;
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(double(m_answerArea->verticalScrollBar()->value()));
    m_scrollAnimation->setEndValue(position);
    m_scrollAnimation->setDuration(std::max(durationMs, 1));
    m_scrollAnimation->start();
}

bool BalloonWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Mapped: whatever the window manager reported meanwhile, the window stands where it was put.
    if (event->type() == QEvent::Expose && m_placement && watched == windowHandle() && windowHandle()->isExposed())
        keepPlacement();
    // Mapped and managed: in front, whatever the window manager decided for a window that takes no keyboard.
    if (event->type() == QEvent::Expose && m_frontOnExpose && watched == windowHandle() && windowHandle()->isExposed()) {
        m_frontOnExpose = false;
        FloatingWindow::orderFront(windowHandle());
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // Every press starts afresh: a drag is the background's only while it has the press.
        m_drag.reset();
        // The time of the click that may ask for the keyboard: the window manager weighs it.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == this)
            m_pressTime = quint32(static_cast<QMouseEvent *>(event)->timestamp());
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == this && onInteraction)
            onInteraction();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void BalloonWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && onEscape) {
        // A copy: closing may let this window go once the call returns.
        const auto escape = onEscape;
        escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BalloonWindow::mousePressEvent(QMouseEvent *event)
{
    // Only presses that nothing inside took arrive here: the balloon's background.
    if (event->button() == Qt::LeftButton)
        m_drag = Drag{event->globalPosition().toPoint(), pos()};
    QWidget::mousePressEvent(event);
}

void BalloonWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drag || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint to = m_drag->origin + event->globalPosition().toPoint() - m_drag->pointer;
    if (m_drag->moving) {
        // The window manager did not take the move: the window follows by hand.
        move(to);
        return;
    }
    if ((to - m_drag->origin).manhattanLength() < QApplication::startDragDistance())
        return;
    m_drag->moving = true;
    // The window manager carries the window from where the pointer is now, already
    // past the drag distance: the window catches up first, so the point grabbed
    // stays under the pointer. Qt must not know of it yet, as it tells the window
    // manager where the pointer is from the window's place as Qt knows it.
    QWindow *handle = windowHandle();
    if (handle && BalloonDesktop::moveOnDisplay(handle, to) && handle->startSystemMove())
        return;
    move(to);
}

void BalloonWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.reset();
    QWidget::mouseReleaseEvent(event);
}

void BalloonWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_mode == BalloonMode::Window ? 0 : cornerRadius;
    // The view paints the same shape over this; it shows while the view is being made.
    painter.setBrush(BalloonStyle::color(Palette::surface()));
    painter.setPen(QPen(BalloonStyle::color(Palette::hairline()), 1));
    painter.drawRoundedRect(area, radius, radius);
}

void BalloonWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEdges();
    cutCorners();
}

void BalloonWindow::cutCorners()
{
    // A window made translucent keeps its see-through visual; it shows as such
    // only while a compositing manager runs.
    if (m_mode == BalloonMode::Window || (m_translucent && CompositingWatch::shared().runs())) {
        clearMask();
        return;
    }
    // Without a compositing manager transparent corners would show black.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void BalloonWindow::placeEdges()
{
    const int w = width();
    const int h = height();
    for (QWidget *widget : std::as_const(m_edges)) {
        const Qt::Edges edges = static_cast<SizingEdge *>(widget)->edges();
        const bool corner = (edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge));
        QRect area;
        if (corner)
            area = QRect(0, 0, cornerReach, cornerReach);
        else if (edges & (Qt::LeftEdge | Qt::RightEdge))
            area = QRect(0, cornerReach, edgeWidth, h - 2 * cornerReach);
        else
            area = QRect(cornerReach, 0, w - 2 * cornerReach, edgeWidth);
        if (edges & Qt::RightEdge)
            area.moveRight(w - 1);
        if (edges & Qt::BottomEdge)
            area.moveBottom(h - 1);
        widget->setGeometry(area);
    }
}

bool BalloonWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    FloatingWindow::trueSizeInReport(windowHandle(), eventType, message);
    FloatingWindow::inputShapeFollowsSize(windowHandle(), eventType, message);
    // The display's own focus events: Qt's active window runs ahead of the window manager.
    switch (FloatingWindow::keyboardFocusChange(eventType, message)) {
    case FloatingWindow::FocusChange::Gained:
        m_focused = true;
        break;
    case FloatingWindow::FocusChange::Lost:
        m_focused = false;
        if (const quintptr other = std::exchange(m_stayAbove, 0); other != 0 && isVisible())
            FloatingWindow::orderAbove(windowHandle(), other);
        break;
    case FloatingWindow::FocusChange::None:
        break;
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void BalloonWindow::closeEvent(QCloseEvent *event)
{
    // Closed by the window manager: closed as by its own Close button, which lets the
    // window go once the call returns. Accepted, Qt would only hide the window and
    // destroy its native window under it, and the balloon would be kept hidden for good.
    event->ignore();
    if (const auto close = m_state.onClose)
        close();
}

void BalloonWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!m_nativeFocus && event->type() == QEvent::ActivationChange)
        m_focused = isActiveWindow();
}
