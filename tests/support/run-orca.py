#!/usr/bin/python3
# Starts Orca inside one test desktop, its debug log written line by line.
#
#   run-orca.py LOGFILE
#
# Orca's own launcher opens the debug log fully buffered, so what Orca says reaches
# the file seconds late or only when it exits. It also renames itself "orca" and
# then either refuses to start beside another Orca of the same user or, with
# --replace, kills them all: tests running side by side in separate desktops would
# end each other's screen reader. This one keeps the interpreter's process name,
# leaves every other process alone, and otherwise starts Orca as its launcher does.
import sys

if len(sys.argv) != 2:
    sys.exit("usage: run-orca.py LOGFILE")

from orca import debug

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1, encoding="utf-8", errors="replace")

from orca import orca

manager = orca.getSettingsManager()
if not manager:
    sys.exit("run-orca: Orca has no settings manager")
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
