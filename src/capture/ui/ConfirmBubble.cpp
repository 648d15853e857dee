#include "capture/ui/ConfirmBubble.h"

#include "capture/ui/BubblePanel.h"
#include "capture/ui/BubbleView.h"
#include "core/AppLanguage.h"
#include "platform/TimerSource.h"

#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

ConfirmBubble::ConfirmBubble(TimerSource &timers, QObject *parent)
    : QObject(parent)
    , m_expiry(timers.makeTimer([this] { expire(); }))
{
}

ConfirmBubble::~ConfirmBubble()
{
    delete m_panel;
}

QPoint ConfirmBubble::placement(const QPoint &pointer, const QSize &size, const QList<ScreenArea> &screens)
{
    int x = pointer.x() + 10;
    int top = pointer.y() - 12 - size.height();
    const ScreenArea *screen = ScreenArea::under(pointer, screens);
    if (!screen)
        return {x, top};
    const QRect area = screen->available;
    // The right edge is applied last so it wins; so is the top edge.
    x = std::max(x, area.left() + 4);
    x = std::min(x, area.left() + area.width() - size.width() - 4);
    top = std::min(top, area.top() + area.height() - size.height() - 4);
    top = std::max(top, area.top() + 4);
    return {x, top};
}

void ConfirmBubble::show(const QPointF &pointer, double expirySeconds, std::function<void()> onConfirm)
{
    dismiss();
    m_onConfirm = std::move(onConfirm);

    auto *panel = new BubblePanel;
    panel->setLayoutDirection(AppLanguage::appLayoutDirection());
    connect(panel->button(), &QAbstractButton::clicked, this, &ConfirmBubble::click);
    panel->move(placement(pointer.toPoint(), panel->size(), ScreenArea::current()));
    panel->setWindowOpacity(0.0);
    panel->show();
    auto *fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(fadeInMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_panel = panel;

    const double ms = std::isnan(expirySeconds) ? 0.0 : std::clamp(expirySeconds * 1000.0, 0.0, 2.0e9);
    m_expiry->start(qint64(std::llround(ms)), false);
}

void ConfirmBubble::dismiss()
{
    m_expiry->stop();
    if (BubblePanel *panel = m_panel) {
        m_panel = nullptr;
        panel->hide();
        panel->deleteLater();
    }
    m_onConfirm = {};
}

void ConfirmBubble::click()
{
    if (!m_panel)
        return;
    const std::function<void()> confirm = std::move(m_onConfirm);
    dismiss();
    if (confirm)
        confirm();
}

void ConfirmBubble::expire()
{
    if (!m_panel)
        return;
    dismiss();
    if (onExpire)
        onExpire();
}
