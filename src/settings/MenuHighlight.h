#pragma once

class QMenu;

// Menus of the Settings pages that a button opens.
namespace MenuHighlight {

// Highlights the first enabled item of `menu` each time it opens, by the keyboard or
// the pointer, unless an item is highlighted already: a screen reader says it at once,
// and Return chooses it, as in the desktop's own menus. A menu with no enabled item
// opens with none.
void firstItemOnOpen(QMenu *menu);

} // namespace MenuHighlight
