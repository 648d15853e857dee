#include "settings/ShareNote.h"

#include "platform/Symbols.h"
#include "settings/SettingsLook.h"
#include "settings/ToneLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int symbolSize = 12;
constexpr int symbolColumn = 16;

// The symbol's column, where the symbol is painted. Layouts put no spacing beside
// an empty item such as a bare spacer, so this one says it is not empty.
class SymbolColumn final : public QSpacerItem
{
public:
    SymbolColumn()
        : QSpacerItem(symbolColumn, 0, QSizePolicy::Fixed, QSizePolicy::Minimum)
    {
    }

    bool isEmpty() const override { return false; }
};

} // namespace

ShareNote::ShareNote(const QString &symbol, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_text(new ToneLabel(11.5, SettingsLook::Tone::Secondary))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    m_text->setText(text);
    // The symbol's column; the layout puts it on the leading side in either direction.
    layout->addItem(new SymbolColumn);
    layout->addWidget(m_text, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QString ShareNote::text() const
{
    return m_text->text();
}

void ShareNote::paintEvent(QPaintEvent *)
{
    // Centred on the text's first line, however many lines follow.
    const QRect column = layout()->itemAt(0)->geometry();
    const int lineHeight = QFontMetrics(m_text->font()).height();
    const QPoint at(column.left() + (column.width() - symbolSize) / 2,
                    m_text->geometry().top() + (lineHeight - symbolSize) / 2);
    QPainter painter(this);
    painter.drawPixmap(at, Symbols::pixmap(m_symbol, QSize(symbolSize, symbolSize), devicePixelRatioF(),
                                           SettingsLook::toneColor(palette(), SettingsLook::Tone::Secondary)));
}
