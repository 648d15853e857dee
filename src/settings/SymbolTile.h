#pragma once

#include <QWidget>

// A row's symbol: the named symbol in the secondary colour on a small rounded tile.
// Hidden from assistive technology (the row's label names the row).
class SymbolTile : public QWidget
{
    Q_OBJECT

public:
    explicit SymbolTile(const QString &symbol, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};
