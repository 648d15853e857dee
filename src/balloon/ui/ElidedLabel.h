#pragma once

#include "balloon/Palette.h"

#include <QFont>
#include <QWidget>

// One line of text in a palette colour, cut short with "…" when it does not fit.
// Takes whatever width it is given (the snippet line of a balloon shrunk to a bar),
// or keeps its whole text unless the row has no room for it.
class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QFont &font, const Palette::Color &color, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    const QFont &textFont() const { return m_font; }
    // Asks for its whole text as its least width too, laid out as a plain label
    // would be: a row cuts it short only where nothing else can give way (the
    // source name beside the balloon's buttons).
    void setKeepsWholeText(bool keep);
    // The text as it shows at the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    Palette::Color m_color;
    bool m_keepsWholeText = false;
};
