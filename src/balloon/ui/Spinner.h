#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// A small indeterminate progress indicator: an arc going round in the muted
// colour. Turns only while shown.
class Spinner : public QWidget
{
    Q_OBJECT

public:
    explicit Spinner(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QElapsedTimer m_since;
    QTimer m_tick;
};
