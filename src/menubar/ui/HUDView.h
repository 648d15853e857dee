#pragma once

#include <QWidget>

class QLabel;

// The mode panel itself: an icon tile in the accent colour, the name, and one
// line of detail, on a rounded panel that never takes focus or clicks. As wide
// as its longest line: the detail is never wrapped or cut.
class HUDView : public QWidget
{
    Q_OBJECT

public:
    HUDView(const QString &name, const QString &symbol, const QString &detail,
            Qt::LayoutDirection direction = Qt::LeftToRight);

    QString name() const;
    QString detail() const;
    // The icon tile (for its place in either writing direction).
    QWidget *tile() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_tile;
    QLabel *m_name;
    QLabel *m_detail;
    bool m_translucent;
};
