#include "library/SegmentedSwitch.h"

#include "balloon/ui/BalloonStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <utility>

namespace {
constexpr int switchHeight = 26;

// One segment as a page tab: it has no widget of its own.
class SegmentAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SegmentAccessible(SegmentedSwitch *owner, int index)
        : m_owner(owner), m_index(index)
    {
    }

    bool isValid() const override { return m_owner && m_index < m_owner->labels().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        return isValid() && kind == QAccessible::Name ? m_owner->labels().at(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_owner->segmentRect(m_index);
        return {m_owner->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool chosen = m_owner->currentIndex() == m_index;
        state.focusable = true;
        state.selectable = true;
        state.selected = chosen;
        state.focused = chosen && m_owner->hasFocus();
        state.invisible = !m_owner->isVisible();
        state.disabled = !m_owner->isEnabled();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            m_owner->choose(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<SegmentedSwitch> m_owner;
    int m_index;
};

// The switch as a page tab list, its segments as its tabs.
class SwitchAccessible final : public QAccessibleWidget
{
public:
    explicit SwitchAccessible(SegmentedSwitch *owner)
        : QAccessibleWidget(owner, QAccessible::PageTabList)
    {
    }

    ~SwitchAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_segments))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(owner()->labels().size()); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (m_segments.size() <= index)
            m_segments.append(
                QAccessible::registerAccessibleInterface(new SegmentAccessible(owner(), int(m_segments.size()))));
        return QAccessible::accessibleInterface(m_segments.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (qsizetype i = 0; i < m_segments.size(); ++i)
            if (QAccessible::accessibleInterface(m_segments.at(i)) == child)
                return int(i);
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = owner()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (owner()->segmentRect(i).contains(local))
                return child(i);
        return nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        return owner()->hasFocus() ? child(owner()->currentIndex()) : nullptr;
    }

private:
    SegmentedSwitch *owner() const { return static_cast<SegmentedSwitch *>(widget()); }

    mutable QList<QAccessible::Id> m_segments;
};

QAccessibleInterface *switchAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(SegmentedSwitch::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new SwitchAccessible(static_cast<SegmentedSwitch *>(object));
    return nullptr;
}

} // namespace

SegmentedSwitch::SegmentedSwitch(const QStringList &labels, QWidget *parent)
    : QWidget(parent), m_labels(labels)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(switchAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setFocusPolicy(Qt::StrongFocus);
    setFont(BalloonStyle::systemFont(12, QFont::Medium));
    setFixedHeight(switchHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(labels.join(QLatin1Char('/')));
}

void SegmentedSwitch::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    const int previous = std::exchange(m_current, index);
    update();
    announceChoice(previous);
}

void SegmentedSwitch::choose(int index)
{
    if (index < 0 || index >= m_labels.size())
        return;
    const int previous = std::exchange(m_current, index);
    update();
    if (previous == index)
        return;
    announceChoice(previous);
    Q_EMIT chosen(index);
}

void SegmentedSwitch::announceChoice(int previous)
{
    if (!QAccessible::isActive())
        return;
    // Each tab's selected state, the old one's first.
    for (const int index : {previous, m_current}) {
        QAccessibleEvent selection(this, QAccessible::Selection);
        selection.setChild(index);
        QAccessible::updateAccessibility(&selection);
    }
    announceFocus();
}

void SegmentedSwitch::announceFocus()
{
    if (!QAccessible::isActive() || !hasFocus())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(m_current);
    QAccessible::updateAccessibility(&focus);
}

void SegmentedSwitch::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Qt tells of the whole switch once this returns: the chosen tab is told after it.
    QMetaObject::invokeMethod(this, &SegmentedSwitch::announceFocus, Qt::QueuedConnection);
}

QRect SegmentedSwitch::segmentRect(int index) const
{
    const int count = int(m_labels.size());
    if (count == 0)
        return {};
    const int width = this->width() / count;
    // Segments follow the reading direction.
    const int visual = layoutDirection() == Qt::RightToLeft ? count - 1 - index : index;
    return {visual * width, 0, index == count - 1 ? this->width() - width * (count - 1) : width, height()};
}

QSize SegmentedSwitch::sizeHint() const
{
    int width = 0;
    for (const QString &label : m_labels)
        width = std::max(width, fontMetrics().horizontalAdvance(label) + 24);
    return {width * int(m_labels.size()), switchHeight};
}

void SegmentedSwitch::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_labels.size(); ++i)
        if (segmentRect(i).contains(event->position().toPoint()))
            choose(i);
}

void SegmentedSwitch::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left:
        choose(m_current + (rtl ? 1 : -1));
        return;
    case Qt::Key_Right:
        choose(m_current + (rtl ? -1 : 1));
        return;
    case Qt::Key_Home:
        choose(0);
        return;
    case Qt::Key_End:
        choose(int(m_labels.size()) - 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SegmentedSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath track;
    track.addRoundedRect(area, 7, 7);
    painter.fillPath(track, BalloonStyle::color(Palette::raised()));
    const QRectF chosenBox = QRectF(segmentRect(m_current)).adjusted(2, 2, -2, -2);
    QPainterPath knob;
    knob.addRoundedRect(chosenBox, 5, 5);
    painter.fillPath(knob, BalloonStyle::color(Palette::surface()));
    painter.setPen(QPen(BalloonStyle::color(Palette::hairline()), 1));
    painter.drawPath(knob);
    if (hasFocus()) {
        painter.setPen(QPen(BalloonStyle::color(Palette::accent()), 1.5));
        painter.drawPath(track);
    }
    painter.setFont(font());
    for (int i = 0; i < m_labels.size(); ++i) {
        painter.setPen(BalloonStyle::color(i == m_current ? Palette::ink() : Palette::secondary()));
        painter.drawText(segmentRect(i), Qt::AlignCenter, m_labels.at(i));
    }
}
