#pragma once

#include "balloon/BalloonHost.h"

class AppModel;
class Balloons;
class OwnClipboard;
class WindowService;

// Connects the balloons to the controller once it exists: the history and the
// topic memory it owns, the settings the balloons read, the card actions (stop,
// another pass, follow-up, try again), the Settings window and the clipboard.
//
// `extra` may carry stand-ins for any member; what it leaves empty is filled here
// from the controller and the window service.
void connectBalloons(Balloons &balloons, AppModel &model, WindowService &windows, OwnClipboard *clipboard,
                     BalloonHost extra = {});
