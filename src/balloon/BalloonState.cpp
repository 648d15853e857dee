#include "balloon/BalloonState.h"
