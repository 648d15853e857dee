#pragma once

#include <QAbstractButton>

// A switch drawn as a pill with a round knob, accent-coloured while on. Space
// toggles it; it reports changes through `toggled` (the accessibility
// interface's Toggle action emits no `clicked`).
class OnOffSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit OnOffSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
