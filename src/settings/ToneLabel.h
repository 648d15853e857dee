#pragma once

#include "settings/SettingsLook.h"

#include <QLabel>

#include <array>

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

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    SettingsLook::Tone m_tone;
    bool m_applying = false;
    // Wrapped text is laid out again for every height asked of it, several times
    // per relayout; the last few answers are kept for the text and look they were
    // worked out for.
    struct Fit
    {
        int width;
        int height;
    };
    mutable QString m_fitText;
    mutable QMargins m_fitMargins;
    mutable int m_fitIndent = 0;
    mutable int m_fitMargin = 0;
    mutable Qt::Alignment m_fitAlignment;
    mutable bool m_fitWrap = false;
    mutable std::array<Fit, 4> m_fits{};
    mutable int m_fitCount = 0;
    mutable int m_fitNext = 0;
};
