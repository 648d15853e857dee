#pragma once

#include "settings/SettingsLook.h"

#include <QLabel>

// A label in one of the window's tones and sizes. Its colour is worked out again
// whenever the palette changes (light and dark). Wrapping labels never truncate.
class ToneLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ToneLabel(qreal points, SettingsLook::Tone tone = SettingsLook::Tone::Primary,
                       QFont::Weight weight = QFont::Normal, QWidget *parent = nullptr);

    SettingsLook::Tone tone() const { return m_tone; }
    void setTone(SettingsLook::Tone tone);
    // Sets the text only when it differs.
    void setTextIfChanged(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    SettingsLook::Tone m_tone;
    bool m_applying = false;
};
