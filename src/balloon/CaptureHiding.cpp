/*
 * Keeps one process-wide record of the floating windows and the hide switch, shared by all the
 * functions here. Switching stores the flag and logs, and touches no window. Windows are held by
 * QPointer, so the record never owns them.
 */
#include "balloon/CaptureHiding.h"

#include "platform/Log.h"

namespace {

struct Registry
{
    QList<QPointer<QObject>> windows;
    bool hidden = false;
    bool told = false;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void CaptureHiding::registerWindow(QObject *window)
{
    if (!window)
        return;
    Registry &r = registry();
    // Entries of destroyed windows are dropped at each registration, which keeps the list from
    // growing.
    r.windows.removeIf([](const QPointer<QObject> &p) { return p.isNull(); });
    for (const QPointer<QObject> &known : std::as_const(r.windows)) {
        if (known == window)
            return;
    }
    r.windows.append(window);
}

void CaptureHiding::apply(bool hidden)
{
    Registry &r = registry();
    r.hidden = hidden;
    if (hidden && !r.told) {
        r.told = true;
        appLogger().info(QStringLiteral("hiding windows from screen capture is not possible on X11: windows stay visible"));
    }
}

bool CaptureHiding::isHidden()
{
    return registry().hidden;
}

QList<QObject *> CaptureHiding::windows()
{
    QList<QObject *> alive;
    // Windows destroyed since the last registration are still listed as null pointers, so they are
    // skipped.
    for (const QPointer<QObject> &window : std::as_const(registry().windows)) {
        if (window)
            alive.append(window.data());
    }
    return alive;
}
