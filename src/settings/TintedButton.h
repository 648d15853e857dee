#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QPushButton>

#include <functional>
#include <map>
#include <utility>

class QStyleOptionButton;

// A push button that the style paints with some palette roles of its own: the
// destructive action's text, a chosen segment's fill. They are chosen from the
// button's palette when it is painted, so they follow the appearance, and again
// for each state the style paints differently (under the pointer, focused, pressed).
class TintedButton : public QPushButton
{
    Q_OBJECT

public:
    // Changes `palette` (the button's own) for painting `button` as it is now.
    using Tint = std::function<void(const TintedButton &button, QPalette &palette)>;

    TintedButton(const QString &title, Tint tint, QWidget *parent = nullptr);

    // The shades the style fills the button's face with, top row to bottom, inside
    // its frame, when it paints the button with `palette` in its present state.
    QList<QColor> faceShades(const QPalette &palette) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The palette the button is painted with in the state `option` describes.
    QPalette paintedPalette(const QStyleOptionButton &option);

    Tint m_tint;
    // The tinted palettes, one for each state (and features) the button has been
    // painted in, and the palette and size they were made for: kept while those
    // stay, so the style's cached pictures of the button stay valid too.
    std::map<std::pair<int, int>, QPalette> m_painted;
    qint64 m_paintedFrom = 0;
    QSize m_paintedSize;
};
