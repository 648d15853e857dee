#pragma once

#include "balloon/BalloonHost.h"

class AppModel;
class Balloons;
class OwnClipboard;
class WindowService;

// Connects the balloons to the controller once it exists: the history and the
// topic memory it owns, the settings the balloons read, the Settings window,
// and the controller's answer actions.
//
// `actions` carries the actions on cards (stop, continueCard, followUp,
// askAgain) and may carry showHistory; its other members are filled here from
// the controller. An action left empty does nothing; showHistory left empty
// logs one line (the history window is not built in yet).
void connectBalloons(Balloons &balloons, AppModel &model, WindowService &windows, OwnClipboard *clipboard,
                     BalloonHost actions = {});
