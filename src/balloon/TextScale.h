#pragma once

#include <QObject>

// The factor by which answer views multiply their font sizes. It travels down
// the object tree like an inherited setting: the balloon sets it on its content
// (from the user's text-size setting), the history window's detail pane sets its
// own, and a view reads the value of its nearest ancestor that has one.
class TextScale
{
public:
    // The dynamic property that carries the scale.
    static constexpr const char *BrindScaleKey = "brindTextScale";
    static constexpr qreal defaultValue = 1.0;

    // The scale in effect for `object`: its own, else its nearest ancestor's, else 1.0.
    static qreal of(const QObject *object);
    static void set(QObject *object, qreal scale);
    // `object` takes its ancestors' scale again.
    static void unset(QObject *object);
};
