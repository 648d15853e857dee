/*
 * Joins the three parts of each show() into one string that a test can compare whole; hide() is
 * counted and leaves those strings in place.
 */
#pragma once

#include "app/services/ModePanelService.h"

#include <QStringList>

// Records each panel as "name|symbol|detail".
class FakeModePanel final : public ModePanelService
{
public:
    QStringList shown;
    int hides = 0;

    void show(const QString &name, const QString &symbol, const QString &detail) override
    {
        shown << name + u'|' + symbol + u'|' + detail;
    }
    void hide() override { ++hides; }
};
