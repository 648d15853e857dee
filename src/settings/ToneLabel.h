#pragma once

#include "settings/SettingsLook.h"

#include <QLabel>
#include <QTextLayout>

#include <memory>
#include <optional>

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
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTone();
    // Whether the text can be drawn from the kept layout below, exactly as the
    // label draws it: plain, wrapped, enabled, left to right, in the Fusion style
    // and without frame, indent, mnemonics or a style sheet. Anything else is left
    // to the label.
    bool paintsOwnText() const;

    SettingsLook::Tone m_tone;
    bool m_applying = false;
    // Wrapped text is laid out again for every size asked of it, several times per
    // relayout, and a hint often goes back and forth between two texts: the last
    // answers are kept per text for the look they were worked out for.
    struct Fit
    {
        QString text;
        // A width asked for, or one of the hints below.
        int width;
        QSize size;
    };
    static constexpr int preferredFit = -1;
    static constexpr int minimumFit = -2;
    QSize fit(int width) const;

    struct Look
    {
        QMargins contents;
        int indent;
        int margin;
        Qt::Alignment alignment;
        bool wrap;
        Qt::TextFormat format;
        QSizePolicy policy;
        // A wrapped label's preferred width is capped by it.
        int maximumWidth;
        bool operator==(const Look &) const = default;
    };
    mutable std::optional<Look> m_fitLook;
    mutable QList<Fit> m_fits;

    // The text laid out in its rectangle as the painter would lay it out for every
    // paint: shaping and line breaking cost more than drawing the glyphs, and a hint
    // often goes back and forth between two texts. The last two are kept.
    struct Drawn
    {
        QString text;
        QFont font;
        // The device's logical resolution and pixel ratio.
        QPair<int, qreal> dpi;
        QSize size;
        int alignment;
        std::shared_ptr<QTextLayout> layout;
        QPointF offset;
        bool clipped;
    };
    QList<Drawn> m_drawn;
};
