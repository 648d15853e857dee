#include "capture/ui/BubblePanel.h"

#include "capture/ui/BubbleView.h"
#include "platform/FloatingWindow.h"

#include <QHBoxLayout>
#include <QPainterPath>
#include <QRegion>

BubblePanel::BubblePanel(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus)
    , m_button(new BubbleView(this))
    , m_translucent(FloatingWindow::translucencyShows())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_AlwaysShowToolTips); // the hover help shows while another application is active
    setFocusPolicy(Qt::NoFocus);
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(m_button);
    m_button->setToolTip(tr("Get an answer for this selection"));
    setFixedSize(sizeHint());
}

void BubblePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_translucent)
        return;
    // Without a compositing manager the transparent corners would show black:
    // cut the window to the pill instead.
    const QPainterPath pill = m_button->outline().translated(m_button->pos());
    setMask(QRegion(pill.toFillPolygon().toPolygon()));
}
