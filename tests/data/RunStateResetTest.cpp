// The database and the host engine core start every test afresh.
#include "support/RunStateReset.h"
#include "data/RunState.h"

MORVA_RESET_RUN_STATE_AROUND_EACH_TEST(Morva::Common::resetRunState)
