#pragma once

class QObject;
class QWidget;

// Keeps what a balloon tells screen readers to what they can use. Orca reads only
// the window that has the keyboard; of a balloon that never had it, it hears only
// the notice (SpokenNotice). Yet Qt reports every widget shown, every name set and
// every change inside such a window to the accessibility bus: a few hundred events
// per answer, which Orca 43 queues and asks back about one by one, and once more
// than 50 wait, takes for a flood and drops, the notice among them. So until a
// window first becomes active, the events of the widgets inside it go nowhere; the
// window's own, the notice's and focus events pass. A reader that never looked
// inside holds nothing of it that could go stale, and once the window has been
// active everything passes, as it may have looked.
namespace ReaderQuiet {

// Holds back the events of the widgets inside `window` until it is first active.
void holdUntilActive(QWidget *window);

// Whether accessibility events of `object` are held back now.
bool holds(const QObject *object);

} // namespace ReaderQuiet
