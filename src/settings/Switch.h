#pragma once

#include <QAbstractButton>

// The on-off control of a row: a checkable button drawn as a switch. Space toggles
// it, it shows keyboard focus, and a disabled switch is drawn at half opacity.
// Pages write their setting from `toggled` (assistive technology toggles without a
// click) and set it back under a QSignalBlocker.
class Switch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit Switch(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // Sets the state without emitting (a refresh); only when it differs.
    void setCheckedQuietly(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
