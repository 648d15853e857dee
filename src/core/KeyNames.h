#pragma once

#include <QString>
#include <QStringView>

// Key chords in the desktop's notation. Chords are written with the modifier
// symbols ⌃ ⌥ ⇧ ⌘ throughout the program (settings texts, companion state); what a
// person reads names them as Linux desktops do: Ctrl, Alt, Shift and Super, the
// modifiers the X11 key grabber really uses for them.
namespace KeyNames {

// "⌃⌥G" → "Ctrl+Alt+G", "double-tap ⌥" → "double-tap Alt", "⌃⌥↑↓" → "Ctrl+Alt+↑↓",
// "⌃⌥ and the arrow keys" → "Ctrl+Alt and the arrow keys". Other text is kept.
QString desktopText(QStringView text);

} // namespace KeyNames
