#pragma once

// What the first balloon would otherwise load while the user waits for it. Later
// balloons find all of it ready. Main thread only.
class BalloonWarmUp
{
public:
    // The code highlighter's tables, the palette and the Markdown reader: run once
    // in idle time after start-up.
    static void run();
    // The font database and the answer face: run at the first press that may begin
    // a selection, a good tenth of a second before its request can leave. Read at
    // idle instead, they would be most of what the program holds beyond a bare tray
    // icon (the database alone is over half a megabyte of heap).
    static void warmFonts();
};
