#include "settings/ShareNote.h"

#include "platform/Symbols.h"
#include "settings/SettingsLook.h"
#include "settings/ToneLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int symbolSize = 12;

// The note's symbol, 16 wide and as tall as the text's first line, so that it sits
// on that line however many lines follow.
class NoteSymbol final : public QWidget
{
public:
    NoteSymbol(const QString &symbol, int lineHeight)
        : m_symbol(symbol)
    {
        setFixedSize(16, lineHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPixmap picture =
            Symbols::pixmap(m_symbol, QSize(symbolSize, symbolSize), devicePixelRatioF(),
                            SettingsLook::toneColor(palette(), SettingsLook::Tone::Secondary));
        painter.drawPixmap(QPoint((width() - symbolSize) / 2, (height() - symbolSize) / 2), picture);
    }

private:
    QString m_symbol;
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
    const int lineHeight = QFontMetrics(m_text->font()).height();
    layout->addWidget(new NoteSymbol(symbol, lineHeight), 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QString ShareNote::text() const
{
    return m_text->text();
}
