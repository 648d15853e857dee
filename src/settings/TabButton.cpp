#include "settings/TabButton.h"

#include "core/AccentColors.h"
#include "platform/Symbols.h"
#include "settings/SettingsLook.h"
#include "settings/SettingsState.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QPainter>

namespace {

constexpr int symbolHeight = 20;
constexpr int spacing = 5;
constexpr int verticalMargin = 8;

const char *const tabListProperty = "settingsTabList";

// A tab button as assistive technology sees it: a page tab, selected while its page
// shows, that shows its page when pressed.
class TabAccessible final : public QAccessibleWidget
{
public:
    explicit TabAccessible(TabButton *button)
        : QAccessibleWidget(button, QAccessible::PageTab)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isSelected();
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    TabButton *button() const { return static_cast<TabButton *>(widget()); }
};

QAccessibleInterface *accessibleTabs(const QString &className, QObject *object)
{
    if (auto *button = qobject_cast<TabButton *>(object))
        return new TabAccessible(button);
    if (className == QLatin1String("QWidget") && object->property(tabListProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::PageTabList);
    return nullptr;
}

// Qt asks the factories the first time anything asks about an object, and keeps the answer.
void installAccessibleTabs()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleTabs);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

TabButton::TabButton(SettingsTab tab, QWidget *parent)
    : QAbstractButton(parent)
    , m_tab(tab)
{
    installAccessibleTabs();
    setText(SettingsState::title(tab));
    setAccessibleName(text());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void TabButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent stateChange(this, changed);
    QAccessible::updateAccessibility(&stateChange);
    // Qt's AT-SPI bridge tells listeners of a selected state only from a selection event.
    QAccessibleEvent selection(this, selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&selection);
}

void TabButton::makeTabList(QWidget *bar)
{
    installAccessibleTabs();
    bar->setProperty(tabListProperty, true);
}

QColor TabButton::backgroundColor() const
{
    if (m_selected) {
        QColor accent = markerYellow();
        accent.setAlphaF(0.22f);
        return accent;
    }
    if (m_hovering)
        return SettingsLook::textColor(palette(), 0.05);
    return Qt::transparent;
}

QSize TabButton::sizeHint() const
{
    const QFontMetrics metrics(SettingsLook::font(11.5, QFont::DemiBold));
    return {qMax(64, metrics.horizontalAdvance(text()) + 12),
            verticalMargin * 2 + symbolHeight + spacing + metrics.height()};
}

QSize TabButton::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

bool TabButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void TabButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TabButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(QRectF(rect()), 10, 10);

    const QColor ink = SettingsLook::toneColor(palette(), m_selected ? SettingsLook::Tone::Primary
                                                                      : SettingsLook::Tone::Secondary);
    const QSize symbolSize(19, 19);
    const QPixmap picture = Symbols::pixmap(SettingsState::symbol(m_tab), symbolSize, devicePixelRatioF(), ink);
    const int symbolTop = verticalMargin + (symbolHeight - symbolSize.height()) / 2;
    painter.drawPixmap(QPoint((width() - symbolSize.width()) / 2, symbolTop), picture);

    const QFont font = SettingsLook::font(11.5, m_selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(ink);
    const QRect titleRect(0, verticalMargin + symbolHeight + spacing, width(), QFontMetrics(font).height());
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, text());

    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        SettingsLook::paintFocusRing(painter, palette(), QRectF(rect()), 9);
    }
}
