#pragma once

#include <QFont>
#include <QWidget>

#include <optional>

// A quoted selection: serif text of medium weight in the ink colour on the
// marker-pen highlight, which lies behind each line's text only. Wraps to its
// width; with a line limit the last shown line ends in "…". Right to left when
// asked (a Hebrew or Arabic selection), whatever the window's direction.
class QuotedText : public QWidget
{
    Q_OBJECT

public:
    explicit QuotedText(QWidget *parent = nullptr);

    // The font of a quote at a size in points.
    static QFont quoteFont(qreal points);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setPointSize(qreal points);
    qreal pointSize() const { return m_points; }
    // None shows every line.
    void setLineLimit(std::optional<int> lines);
    std::optional<int> lineLimit() const { return m_lineLimit; }
    void setRightToLeft(bool rtl);

    // The lines the text takes at `width`, before the limit.
    int lineCount(int width) const;
    // The lines drawn at the current width.
    int shownLineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Line
    {
        QString text;
        qreal width = 0;
    };
    // The lines drawn at `width`, the limit applied and the last one cut short.
    QList<Line> lines(int width, bool limited) const;
    void changed();
    QList<Line> layOut(int width, bool limited) const;

    QString m_text;
    qreal m_points = 13.5;
    QFont m_font;
    std::optional<int> m_lineLimit;
    // The last lines laid out: a long selection is laid out once per width.
    mutable struct
    {
        int width = -1;
        bool limited = false;
        QList<Line> lines;
    } m_cache;
};
