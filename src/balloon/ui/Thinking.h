#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>

// The pulsing placeholder shown while an answer is awaited: one capsule per
// width, each swelling from 24 pixels to its width and back (0.85 s each way,
// ease in and out), one after the other. Still, at full width, when the desktop
// asks for less motion.
class Thinking : public QWidget
{
    Q_OBJECT

public:
    explicit Thinking(QList<qreal> widths, QWidget *parent = nullptr);

    // The width of bar i at `elapsedMs` after the view came on screen.
    static qreal barWidth(qreal full, int index, qint64 elapsedMs);
    const QList<qreal> &widths() const { return m_widths; }
    bool isAnimating() const { return m_tick.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QList<qreal> m_widths;
    QElapsedTimer m_since;
    QTimer m_tick;
};
