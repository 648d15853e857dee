#pragma once

#include "balloon/Palette.h"

#include <QWidget>

// A rounded rectangle filled with a palette colour, holding other widgets in its
// layout: the chat bubble of a follow-up, the failure box, the follow-up field's
// backing and the rows of connected answers. A radius of -1 draws a capsule.
class FilledBox : public QWidget
{
    Q_OBJECT

public:
    FilledBox(const Palette::Color &fill, qreal radius, qreal opacity = 1.0, QWidget *parent = nullptr);

    // The focus ring around the box, for the field it holds.
    void setFocusRing(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Palette::Color m_fill;
    qreal m_radius;
    qreal m_opacity;
    bool m_focusRing = false;
};
