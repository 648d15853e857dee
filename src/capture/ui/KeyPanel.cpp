#include "capture/ui/KeyPanel.h"

#include "platform/FloatingWindow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

KeyPanel::KeyPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_translucent(FloatingWindow::translucencyShows())
    , m_nativeFocus(FloatingWindow::reportsKeyboardFocus())
{
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void KeyPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (m_nativeFocus || event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        m_hadFocus = true;
    else
        resign();
}

bool KeyPanel::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // Qt's active window runs ahead of the window manager (it counts its own
    // activation request as done) and can drop back for a moment while the
    // focus is handed over; the display's own focus events tell the truth.
    switch (FloatingWindow::keyboardFocusChange(eventType, message)) {
    case FloatingWindow::FocusChange::Gained:
        m_hadFocus = true;
        break;
    case FloatingWindow::FocusChange::Lost:
        resign();
        break;
    case FloatingWindow::FocusChange::None:
        break;
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void KeyPanel::resign()
{
    if (!m_hadFocus)
        return;
    m_hadFocus = false;
    Q_EMIT resignedActive();
}

void KeyPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(palette().color(QPalette::Window));
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.12f);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(area, cornerRadius, cornerRadius);
}

void KeyPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_translucent)
        return;
    // Without a compositing manager transparent corners would show black.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}
