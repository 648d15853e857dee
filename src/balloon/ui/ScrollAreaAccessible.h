#pragma once

#include <QAccessibleWidget>

class QAbstractScrollArea;

// How assistive technology reads every scroll area of the program: its viewport,
// the containers of the scroll bars that show, and its corner widget. Qt 6.4's own
// interface takes a child's index on trust, and its AT-SPI bridge passes on the
// index a screen reader asks for, counted a moment earlier; once a scroll bar has
// hidden meanwhile (an answer that grew, a window that closed), Qt read past the end
// of its list and followed whatever lay there. Here an index out of range is no child.
class ScrollAreaAccessible : public QAccessibleWidget
{
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea *area);

    // Makes this the interface of every scroll area Qt has no more particular one
    // for (item views and text editors keep theirs). Call it once, before any window.
    static void install();

    bool isValid() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    QAbstractScrollArea *area() const;
    // The children as assistive technology sees them, counted afresh on each call.
    QWidgetList parts() const;
};
