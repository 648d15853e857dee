#pragma once

#include "../app/AppFixture.h"

#include "settings/SettingsEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include <optional>

// A controller on recording fakes and a Settings environment that records what the
// pages ask of the desktop.
struct SettingsRig
{
    AppFixture f;
    int quits = 0;
    bool tray = true;
    std::optional<QStringList> languageCommand = QStringList{QStringLiteral("/usr/bin/gnome-control-center"),
                                                             QStringLiteral("region")};
    QList<QStringList> started;
    QList<QUrl> opened;

    SettingsEnvironment environment()
    {
        return SettingsEnvironment{
            .quit = [this] { ++quits; },
            .trayAvailable = [this] { return tray; },
            .languageSettingsCommand = [this] { return languageCommand; },
            .startDetached =
                [this](const QStringList &command) {
                    started << command;
                    return true;
                },
            .openUrl = [this](const QUrl &url) { opened << url; },
        };
    }
};

// The first visible-or-not widget of type T under `root` whose accessible name is `name`.
template<typename T = QWidget>
T *findNamed(const QWidget *root, const QString &name)
{
    const QList<T *> all = root->findChildren<T *>();
    for (T *widget : all)
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

// The button under `root` with this title.
inline QAbstractButton *findButton(const QWidget *root, const QString &title)
{
    const QList<QAbstractButton *> all = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : all)
        if (button->text() == title)
            return button;
    return nullptr;
}

// Whether the widget would show when its window shows (all ancestors up to `root` shown).
inline bool shows(const QWidget *widget, const QWidget *root)
{
    return widget && widget->isVisibleTo(root);
}
