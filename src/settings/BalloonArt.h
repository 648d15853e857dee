#pragma once

#include <QWidget>

// The picture on the "beside the selection" card: three lines of text, the middle
// one highlighted, and a small answer balloon opening over the lower lines.
class BalloonArt : public QWidget
{
    Q_OBJECT

public:
    explicit BalloonArt(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {130, 64}; }
    // Where the balloon is drawn, in the picture's coordinates.
    static QRectF balloonRect();

protected:
    void paintEvent(QPaintEvent *event) override;
};
