// The database and the host engine core start every test afresh.
#include "data/RunState.h"
#include "support/RunStateReset.h"

MORVA_RESET_RUN_STATE_AROUND_EACH_TEST(Morva::Common::resetRunState)
