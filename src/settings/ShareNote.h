#pragma once

#include <QWidget>

class ToneLabel;

// A remark beside the screen-sharing picture: a small symbol and a wrapping line of
// secondary text. The symbol is painted, not a widget, so assistive technology
// reads the text alone.
class ShareNote : public QWidget
{
    Q_OBJECT

public:
    ShareNote(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString text() const;
    ToneLabel *label() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    ToneLabel *m_text;
};
