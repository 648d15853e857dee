#pragma once

#include <QStringList>
#include <QWidget>

// Two or more segments drawn as one control, one of them chosen: the history
// window's List/Map switch. A click chooses a segment; with the keyboard focus
// on it, the arrow keys move between segments. Assistive technologies see a page
// tab list with a tab per segment, the chosen one selected; choosing one tells
// them, and the keyboard's tab is the focused one.
class SegmentedSwitch : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedSwitch(const QStringList &labels, QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    // Chooses a segment without the chosen signal (the state it shows changed);
    // assistive technologies still hear of it.
    void setCurrentIndex(int index);
    QStringList labels() const { return m_labels; }
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Chooses a segment as the user does: the change is told (an assistive
    // technology's press of a tab comes here).
    void choose(int index);

Q_SIGNALS:
    // The user chose a segment.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // Tells assistive technologies that the chosen segment moved from `previous`.
    void announceChoice(int previous);
    // Tells them that the keyboard is on the chosen segment.
    void announceFocus();

    QStringList m_labels;
    int m_current = 0;
};
