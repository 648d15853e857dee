/*
 * Draws a whole entry by hand within one button, so a click anywhere on the row counts as a press.
 * setEntry() stores the data and asks for a repaint; painting then works out the dot colour, the
 * elided texts and the mirrored positions afresh from the stored entry, the current width and the
 * layout direction.
 */
#include "menubar/ui/RecentRow.h"

#include "core/AccentColors.h"
#include "menubar/ui/MenuLook.h"
#include "platform/Appearance.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int dotSize = 6;
constexpr int spacing = 8;

} // namespace

RecentRow::RecentRow(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QCoreApplication::translate("Brindlark", "Open this answer in a window"));
    setFont(MenuLook::font(11.5));
}

void RecentRow::setEntry(const MenuViewModel::RecentEntry &entry)
{
    // An equal entry changes nothing, which spares a repaint and needless accessibility events
    // when the list is set again.
    if (entry == m_entry)
        return;
    m_entry = entry;
    setAccessibleName(entry.snippet.left(200));
    setAccessibleDescription(entry.appName);
    update();
}

QColor RecentRow::dotColour() const
{
    // Read at each call rather than stored, so the next repaint after a change of appearance has
    // the right colour.
    const bool dark = Appearance::shared().isDark();
    switch (m_entry.dot) {
    case MenuViewModel::Dot::Yellow:
        return markerYellow();
    case MenuViewModel::Dot::Green:
        return MenuLook::green(dark);
    case MenuViewModel::Dot::Red:
        return MenuLook::red(dark);
    case MenuViewModel::Dot::Secondary:
        break;
    }
    return MenuLook::text(palette(), MenuLook::Level::Secondary);
}

void RecentRow::keyPressEvent(QKeyEvent *event)
{
    // Enter on the keypad carries the keypad modifier, so that one is masked out; Return with
    // Shift, Ctrl or Alt goes on to the base class, which also handles Space.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QSize RecentRow::sizeHint() const
{
    // The 4 extra pixels are the 2 above and below that paintEvent() takes off the row.
    return {300, QFontMetrics(font()).height() + 4};
}

void RecentRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hover || isDown())
        MenuLook::paintRowWash(painter, this, isDown());
    if (hasFocus())
        MenuLook::paintFocusRing(painter, this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect inner = rect().adjusted(4, 2, -4, -2);
    const QFontMetrics metrics(font());
    // Application name on the trailing side, tertiary and smaller.
    const QFont small = MenuLook::font(10.5);
    const QFontMetrics smallMetrics(small);
    // The name gets at most a third of the width and is measured first, since the snippet takes
    // what is left.
    const QString app = smallMetrics.elidedText(m_entry.appName, Qt::ElideRight, inner.width() / 3);
    const int appWidth = smallMetrics.horizontalAdvance(app);
    // The dot.
    const int dotX = rtl ? inner.right() - dotSize + 1 : inner.left();
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColour());
    painter.drawEllipse(QRectF(dotX, inner.center().y() - dotSize / 2.0 + 0.5, dotSize, dotSize));
    // The snippet on one line.
    const int snippetWidth = std::max(0, inner.width() - dotSize - spacing - 6 - appWidth);
    const QString snippet = metrics.elidedText(m_entry.snippet, Qt::ElideRight, snippetWidth);
    const QRect snippetRect = rtl ? QRect(inner.right() - dotSize - spacing - snippetWidth + 1, inner.top(),
                                          snippetWidth, inner.height())
                                  : QRect(inner.left() + dotSize + spacing, inner.top(), snippetWidth, inner.height());
    painter.setPen(MenuLook::text(palette(), MenuLook::Level::Primary));
    painter.setFont(font());
    painter.drawText(snippetRect, int(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft)), snippet);
    // QRect::right() is the last pixel inside, hence the + 1: in the same row, left to right, the
    // name starts at 295 - 60 + 1 = 236, 6 pixels after the snippet's end.
    const QRect appRect = rtl ? QRect(inner.left(), inner.top(), appWidth, inner.height())
                              : QRect(inner.right() - appWidth + 1, inner.top(), appWidth, inner.height());
    painter.setPen(MenuLook::text(palette(), MenuLook::Level::Tertiary));
    painter.setFont(small);
    painter.drawText(appRect, int(Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight)), app);
}

void RecentRow::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecentRow::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
