#pragma once

#include <QScrollArea>

// Holds something wider than the answer (a table, unwrapped code) and lets it
// scroll sideways, without scroll bars: with a sideways wheel or touchpad swipe,
// or with Shift and the ordinary wheel. Plain vertical wheel turns go on to the
// balloon around it.
class HorizontalScroller : public QScrollArea
{
    Q_OBJECT

public:
    explicit HorizontalScroller(QWidget *parent = nullptr);

    // Sets the content's size and scrolls back into range.
    void setContentSize(const QSize &size);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
