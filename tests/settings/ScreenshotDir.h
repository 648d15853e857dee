#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

// Saves a picture of a widget under the test binary's screenshots/ folder for a
// person to look at; returns the file's path (empty when it could not be written).
inline QString saveScreenshot(QWidget *widget, const QString &name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("screenshots"));
    const QString path = dir.filePath(QStringLiteral("screenshots/%1.png").arg(name));
    return widget->grab().save(path) ? path : QString();
}
