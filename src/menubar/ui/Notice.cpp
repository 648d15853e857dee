/*
 * Lays out icon, text and button in one row and paints the tinted strip behind them. The icon is a
 * pixmap with its colour drawn in, so a new symbol and a change of appearance both go through
 * refreshLook(), which also remembers the appearance for the strip.
 */
#include "menubar/ui/Notice.h"

#include "menubar/ui/MenuLook.h"
#include "menubar/ui/WrappedText.h"
#include "platform/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

Notice::Notice(QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel(this))
    , m_text(new WrappedText(this))
    , m_button(new QPushButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(9);
    m_icon->setFixedWidth(22);
    m_icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_icon->setContentsMargins(0, 1, 0, 0);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    MenuLook::setFont(m_text, 11.5);
    row->addWidget(m_text, 1, Qt::AlignTop);
    row->addSpacing(4);
    MenuLook::setFont(m_button, 11.5);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_button, 0, Qt::AlignTop);
    m_button->hide();
    connect(m_button, &QPushButton::clicked, this, &Notice::performed);
}

void Notice::setContent(const QString &symbol, const QString &text, const std::optional<QString> &action)
{
    if (symbol != m_symbol) {
        m_symbol = symbol;
        refreshLook(m_dark);
    }
    m_text->setText(text);
    setAccessibleName(text);
    // Without an action the button keeps its old text and is only hidden, so action() has to look
    // at the hidden state before the text.
    m_button->setVisible(action.has_value());
    if (action && m_button->text() != *action)
        m_button->setText(*action);
}

QString Notice::text() const
{
    return m_text->text();
}

std::optional<QString> Notice::action() const
{
    // isHidden() tells whether the button itself was hidden; isVisible() would also be false while
    // the window is closed, and the action would seem to be gone.
    if (m_button->isHidden())
        return std::nullopt;
    return m_button->text();
}

void Notice::refreshLook(bool dark)
{
    m_dark = dark;
    m_icon->setPixmap(Symbols::pixmap(m_symbol, QSize(12, 12), devicePixelRatioF(), MenuLook::orange(dark)));
    update();
}

void Notice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = MenuLook::orange(m_dark);
    fill.setAlphaF(0.12f);
    QPainterPath strip;
    strip.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(strip, fill);
}
