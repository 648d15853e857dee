#pragma once

#include <QAbstractButton>
#include <QFont>

// One earlier answer in the connected-answers section: its selection on one line
// and, under it, what it shares with the card and when it was asked. The whole
// rounded background takes the click; with the keyboard on it, Space and Return
// open it alike.
class ConnectionRow : public QAbstractButton
{
    Q_OBJECT

public:
    ConnectionRow(const QString &line, const QString &meta, bool compact, QWidget *parent = nullptr);

    QString line() const { return m_line; }
    QString meta() const { return m_meta; }

    // Whether Tab reaches the row (in the history window, and in a balloon that holds the keyboard).
    void setFocusable(bool focusable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_line;
    QString m_meta;
    QFont m_lineFont;
    QFont m_metaFont;
};
