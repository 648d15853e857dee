#pragma once

#include "balloon/Palette.h"

#include <QWidget>

// One named symbol drawn in a palette colour, resolved for the appearance in
// force each time it paints.
class SymbolView : public QWidget
{
    Q_OBJECT

public:
    SymbolView(const QString &symbol, int side, const Palette::Color &color, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }
    void setColor(const Palette::Color &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    Palette::Color m_color;
};
