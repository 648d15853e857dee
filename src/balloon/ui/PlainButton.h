#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

// A borderless button of the answer views: a symbol, optionally followed by a
// short text, drawn in one colour. It dims while pressed and when disabled.
class PlainButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PlainButton(QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }
    // Shown after the symbol; empty shows the symbol only.
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setLabelFont(const QFont &font);
    void setColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int symbolSize() const;

    QString m_symbol;
    QString m_label;
    QFont m_font;
    QColor m_color;
};
