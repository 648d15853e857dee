#pragma once

#include <QWidget>

// The picture on the "on my iPhone or iPad" card: a computer whose screen shows the
// highlighted text, beside a phone outlined in the accent colour.
class CompanionArt : public QWidget
{
    Q_OBJECT

public:
    explicit CompanionArt(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {162, 66}; }
    // Where the phone is drawn, in the picture's coordinates.
    static QRectF phoneRect();

protected:
    void paintEvent(QPaintEvent *event) override;
};
