// The platform reaching up into the screens: refused.
#include "screens/SceneGame.h"
