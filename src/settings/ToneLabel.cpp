#include "settings/ToneLabel.h"

#include <QEvent>

#include <algorithm>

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

int ToneLabel::heightForWidth(int width) const
{
    const QString shown = text();
    if (shown != m_fitText || contentsMargins() != m_fitMargins || indent() != m_fitIndent
        || margin() != m_fitMargin || alignment() != m_fitAlignment || wordWrap() != m_fitWrap) {
        m_fitText = shown;
        m_fitMargins = contentsMargins();
        m_fitIndent = indent();
        m_fitMargin = margin();
        m_fitAlignment = alignment();
        m_fitWrap = wordWrap();
        m_fitCount = 0;
        m_fitNext = 0;
    }
    for (int i = 0; i < m_fitCount; ++i)
        if (m_fits[i].width == width)
            return m_fits[i].height;
    const int height = QLabel::heightForWidth(width);
    m_fits[m_fitNext] = {width, height};
    m_fitNext = (m_fitNext + 1) % int(m_fits.size());
    m_fitCount = std::min(m_fitCount + 1, int(m_fits.size()));
    return height;
}

void ToneLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new font or style lays the text out differently.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_fitCount = 0;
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
