#pragma once

#include <QAbstractButton>

// The round send button of the follow-up field: an arrow on the marker colour,
// faded to 0.35 while there is nothing to send. It shows a ring while it has the focus.
class SendButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int side = 26;

    explicit SendButton(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }
    // The opacity it is drawn at.
    qreal drawnOpacity() const { return isEnabled() ? 1.0 : 0.35; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
