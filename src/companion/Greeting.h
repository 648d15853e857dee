#pragma once

#include "core/StrictJson.h"

#include <QJsonObject>
#include <QString>

// The greeting that opens a link, the same record in both directions.
struct Greeting
{
    // The computer's name (or "Computer"), or the name a companion is listed under.
    QString name;
    // The computer says 1; a companion's version is read and not otherwise used.
    qint64 version = 1;

    bool operator==(const Greeting &) const = default;

    QJsonObject toJson() const;
    static Greeting fromJson(const StrictJson::Value &value);
};

using MacHello = Greeting;
using PhoneHello = Greeting;
