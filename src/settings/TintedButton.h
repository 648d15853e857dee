#pragma once

#include <QPalette>
#include <QPushButton>

#include <functional>
#include <optional>

// A push button that the style paints with some palette roles of its own: the
// destructive action's text, a chosen segment's fill. They are chosen from the
// button's palette when it is painted, so they follow the appearance.
class TintedButton : public QPushButton
{
    Q_OBJECT

public:
    // Changes `palette` (the button's own) for painting `button` as it is now.
    using Tint = std::function<void(const QAbstractButton &button, QPalette &palette)>;

    TintedButton(const QString &title, Tint tint, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The palette the button is painted with now.
    QPalette paintedPalette();

    Tint m_tint;
    // The tinted palette and what it was made from: while they stay, the style's
    // cached pictures of the button stay valid too.
    std::optional<QPalette> m_painted;
    qint64 m_paintedFrom = 0;
    bool m_paintedChecked = false;
};
