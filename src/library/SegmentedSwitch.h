#pragma once

#include <QStringList>
#include <QWidget>

// Two or more segments drawn as one control, one of them chosen: the history
// window's List/Map switch. A click chooses a segment; with the keyboard focus
// on it, the arrow keys move between segments.
class SegmentedSwitch : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedSwitch(const QStringList &labels, QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    // Chooses a segment without telling anyone (the state it shows changed).
    void setCurrentIndex(int index);
    QStringList labels() const { return m_labels; }
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user chose a segment.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(int index);

    QStringList m_labels;
    int m_current = 0;
};
