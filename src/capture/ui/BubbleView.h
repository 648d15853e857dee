#pragma once

#include <QAbstractButton>

// The Send button: a yellow pill with the highlighter symbol and "Send".
class BubbleView : public QAbstractButton
{
    Q_OBJECT

public:
    explicit BubbleView(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The pill's outline within the button, for shaping the window around it.
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int iconSize = 13;
    static constexpr int spacing = 6;
    static constexpr int paddingX = 12;
    static constexpr int paddingY = 7;
};
