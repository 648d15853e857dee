#pragma once

#include <QWidget>

// The application's logo: a marker-yellow rounded square with the highlighter
// drawn on it in marker ink.
class LogoTile : public QWidget
{
    Q_OBJECT

public:
    explicit LogoTile(qreal size, QWidget *parent = nullptr);

    qreal tileSize() const { return m_size; }
    // 0.26 of the size.
    qreal cornerRadius() const { return m_size * 0.26; }
    // Half the size.
    qreal symbolSize() const { return m_size * 0.5; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};
