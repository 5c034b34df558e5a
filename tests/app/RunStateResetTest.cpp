// The whole process starts every test afresh.
#include "host/RunState.h"
#include "support/RunStateReset.h"

MORVA_RESET_RUN_STATE_AROUND_EACH_TEST(Morva::Host::resetRunState)
