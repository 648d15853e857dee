#pragma once

class QLineEdit;
class QWidget;

// Tab order that follows what the user sees. Qt puts a widget at the end of its
// window's focus chain when it is parented, so rows made after the rest of a page
// (a rebuilt list, a group made below its neighbours in code) would be reached last.
namespace FocusChain {

// Chains the controls of `widget`'s window that take the focus in the order its
// layouts show them: top to bottom, leading to trailing, through scroll areas.
// Hidden and disabled controls, and those Tab passes by for now, are placed too, so
// they stand in their place when they become stops.
// The first control stays where it is in the chain and the others follow it, so a
// page made on its own is chained again once it is in its window.
void followLayouts(QWidget *widget);

// Whether the focus of `control`'s window is on `control` or on a control inside
// it (the window keeps it while another window, such as a question, is active).
bool holds(const QWidget *control);

// Lets go of the window's focus when `control` holds it, before the caller
// disables, hides or deletes `control`: Qt would hand the focus along the chain
// to a control the user never chose, where the next Space would act, and scroll
// the page after it. Returns whether it let go; the caller then gives the focus
// to the user's place.
bool release(QWidget *control);

// Places a new field's text cursor, so that the first Tab into the field is heard.
// Qt's line edit starts with no cursor position remembered: its first focus by Tab
// "moves" the cursor to 0 and reports that before the focus. A screen reader then
// takes the field for its focus without a word, and the focus that follows is
// silent as a focus returning to where it was.
void placeCursor(QLineEdit *field);

} // namespace FocusChain
