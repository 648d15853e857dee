#include "settings/ToneLabel.h"

#include <QEvent>

#include <utility>

ToneLabel::ToneLabel(qreal points, SettingsLook::Tone tone, QFont::Weight weight, QWidget *parent)
    : QLabel(parent)
    , m_tone(tone)
{
    setFont(SettingsLook::font(points, weight));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    applyTone();
}

void ToneLabel::setTone(SettingsLook::Tone tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    applyTone();
}

void ToneLabel::setTextIfChanged(const QString &value)
{
    if (text() != value)
        setText(value);
}

QSize ToneLabel::fit(int width) const
{
    const Look look{contentsMargins(), indent(), margin(), alignment(), wordWrap(), textFormat(), sizePolicy(),
                    maximumWidth()};
    if (m_fitLook != look) {
        m_fitLook = look;
        m_fits.clear();
    }
    const QString shown = text();
    for (const Fit &known : std::as_const(m_fits))
        if (known.width == width && known.text == shown)
            return known.size;
    QSize size;
    if (width == preferredFit)
        size = QLabel::sizeHint();
    else if (width == minimumFit)
        size = QLabel::minimumSizeHint();
    else
        size = QSize(width, QLabel::heightForWidth(width));
    // A few texts at a few widths each; the oldest answer goes first.
    constexpr qsizetype kept = 16;
    if (m_fits.size() == kept)
        m_fits.removeFirst();
    m_fits.append({shown, width, size});
    return size;
}

int ToneLabel::heightForWidth(int width) const
{
    // No width means the label picks one; rare, and kept apart from the hints.
    if (width < 0)
        return QLabel::heightForWidth(width);
    return fit(width).height();
}

QSize ToneLabel::sizeHint() const
{
    return fit(preferredFit);
}

QSize ToneLabel::minimumSizeHint() const
{
    return fit(minimumFit);
}

void ToneLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new font or style lays the text out differently.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_fits.clear();
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyTone();
}

void ToneLabel::applyTone()
{
    // The text colour comes from the inherited palette; only the label's own
    // foreground is set, so a later palette change still reaches it.
    m_applying = true;
    QPalette own = palette();
    const QColor color = SettingsLook::toneColor(own, m_tone);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        own.setColor(group, QPalette::WindowText, color);
    QColor disabled = color;
    disabled.setAlphaF(color.alphaF() * 0.5f);
    own.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    setPalette(own);
    m_applying = false;
}
