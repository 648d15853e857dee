/*
 * Keeps a font factor as a dynamic property on objects and reads it back by walking up the parent
 * chain.
 */
#include "balloon/TextScale.h"

#include <QVariant>

qreal TextScale::of(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent()) {
        const QVariant value = o->property(BrindScaleKey);
        bool ok = false;
        const qreal scale = value.isValid() ? value.toDouble(&ok) : 0.0;
        // A value that does not convert to a number is passed over like a missing one.
        if (ok)
            return scale;
    }
    return defaultValue;
}

void TextScale::set(QObject *object, qreal scale)
{
    if (object)
        object->setProperty(BrindScaleKey, scale);
}

void TextScale::unset(QObject *object)
{
    if (object)
        object->setProperty(BrindScaleKey, QVariant());
}
