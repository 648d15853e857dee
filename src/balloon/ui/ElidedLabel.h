#pragma once

#include "balloon/Palette.h"

#include <QFont>
#include <QWidget>

// One line of text in a palette colour, cut short with "…" when it does not fit.
// Takes whatever width it is given (the snippet line of a balloon shrunk to a bar).
class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QFont &font, const Palette::Color &color, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    Palette::Color m_color;
};
