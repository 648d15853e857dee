#pragma once

// What the first balloon would otherwise load while the user waits for it: the
// font database, the code highlighter's tables, the palette and the Markdown
// reader. Run once in idle time after start-up; later balloons find all of it
// ready. Main thread only.
class BalloonWarmUp
{
public:
    static void run();
};
