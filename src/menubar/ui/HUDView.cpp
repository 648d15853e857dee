/*
 * Shows a mode's symbol, name and detail in a frameless top-level window that sizes itself to its
 * contents. The constructor sets the texts, palette and layout once. It also records whether
 * translucency works, and that flag decides how the rounded corners come about: paintEvent()
 * leaves them see-through, or resizeEvent() cuts them off with a mask.
 */
#include "menubar/ui/HUDView.h"

#include "core/AccentColors.h"
#include "menubar/ui/MenuLook.h"
#include "platform/Appearance.h"
#include "platform/FloatingWindow.h"
#include "platform/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Shared by the painted outline and the window mask, so that both follow the same curve.
constexpr qreal radius = 16;

// The 40-pixel accent tile with the mode's symbol; empty for an unknown symbol.
class SymbolTile : public QWidget
{
public:
    SymbolTile(const QString &symbol, QWidget *parent)
        : QWidget(parent)
        , m_symbol(symbol)
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(0, 0, 40, 40), 10, 10);
        painter.fillPath(tile, markerYellow());
        // A 20-pixel picture in the 40-pixel tile leaves (40 - 20) / 2 = 10 pixels on each side,
        // hence the offset below. The pixel ratio is passed along so the symbol can be rendered
        // for the screen's density.
        const QPixmap picture = Symbols::pixmap(m_symbol, QSize(20, 20), devicePixelRatioF(), markerInk());
        if (!picture.isNull())
            painter.drawPixmap(10, 10, picture);
    }

private:
    QString m_symbol;
};

} // namespace

// The window has no parent, so Qt's object tree does not delete it; its creator has to see to
// that.
HUDView::HUDView(const QString &name, const QString &symbol, const QString &detail, Qt::LayoutDirection direction)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowStaysOnTopHint)
    , m_tile(new SymbolTile(symbol, this))
    , m_name(new QLabel(this))
    , m_detail(new QLabel(this))
    , m_translucent(FloatingWindow::translucencyShows())
{
    setObjectName(QStringLiteral("modePanel"));
    // Keeps the application the user is working in active when the panel appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(direction);
    // Set before the detail's colour is derived from palette() further down; paintEvent() reads
    // the same palette.
    setPalette(MenuLook::palette(Appearance::shared().isDark()));

    auto *row = new QHBoxLayout(this);
    row->setSpacing(12);
    // Leading 12, trailing 18: the margins are given in screen terms.
    if (direction == Qt::RightToLeft)
        row->setContentsMargins(18, 12, 12, 12);
    else
        row->setContentsMargins(12, 12, 18, 12);
    // Ties the window to the layout's size hint, so it follows the length of the texts and cannot
    // be resized otherwise.
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (QLabel *label : {m_name, m_detail}) {
        // A mode name containing markup, such as "<b>Work</b>", is shown literally instead of
        // being rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        texts->addWidget(label);
    }
    m_name->setText(name);
    MenuLook::setFont(m_name, 15, QFont::DemiBold);
    // One line: any line break in the detail reads as a space.
    QString line = detail;
    // The pair is replaced first so that it yields one space; handled singly, "a\r\nb" would end
    // up with two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    m_detail->setText(line);
    MenuLook::setFont(m_detail, 11.5);
    MenuLook::setTextLevel(m_detail, palette(), MenuLook::Level::Secondary);
    row->addLayout(texts);
    setAccessibleName(name);
    adjustSize();
}

QString HUDView::name() const
{
    return m_name->text();
}

// Gives the text as shown, with line breaks already turned into spaces.
QString HUDView::detail() const
{
    return m_detail->text();
}

void HUDView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The half-pixel inset centres the 1-pixel border on whole pixels: at a width of 200 the
    // outline runs from 0.5 to 199.5 and its stroke covers 0 to 200, so no edge is clipped.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    panel.addRoundedRect(bounds, radius, radius);
    QColor fill = palette().color(QPalette::Window);
    if (m_translucent)
        fill.setAlphaF(0.94f);
    painter.fillPath(panel, fill);
    QColor border = MenuLook::text(palette(), MenuLook::Level::Primary);
    border.setAlphaF(0.1f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(panel);
}

void HUDView::resizeEvent(QResizeEvent *event)
{
    // Without a compositor the corners are cut instead of drawn see-through.
    if (!m_translucent) {
        // Rebuilt on each resize because the mask is a fixed shape; an old one would cut a larger
        // panel short.
        QPainterPath panel;
        panel.addRoundedRect(QRectF(rect()), radius, radius);
        setMask(QRegion(panel.toFillPolygon().toPolygon()));
    }
    QWidget::resizeEvent(event);
}
