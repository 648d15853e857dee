#include "settings/ToneLabel.h"

#include <QEvent>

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

void ToneLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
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
