// The whole process starts every test afresh.
#include "support/RunStateReset.h"
#include "game/RunState.h"

MORVA_RESET_RUN_STATE_AROUND_EACH_TEST(Morva::Game::resetRunState)
