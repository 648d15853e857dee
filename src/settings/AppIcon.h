#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

// An application's icon from its desktop entry's Icon value: a theme name through the
// icon theme (hicolor behind it) or the pixmaps folders, an absolute path as it is.
class AppIcon
{
public:
    // The icon; the "square.grid.2x2" symbol (tinted) when there is none or it cannot be read.
    static QIcon forName(const QString &iconName, const QColor &tint = QColor());
    // The application's own icon; none when there is none or it cannot be read.
    static std::optional<QIcon> find(const QString &iconName);

    static constexpr const char *fallbackSymbol = "square.grid.2x2";
};
