#pragma once
// The records of the saved game state, in one include.
#include "data/gamedata/Hero.h"
#include "data/gamedata/IGameDataItem.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/StartSettings.h"
#include "data/gamedata/SystemData.h"
