// The whole host engine, core and graphics, starts every test afresh.
#include "support/RunStateReset.h"
#include "platform/GraphicsRunState.h"

MORVA_RESET_RUN_STATE_AROUND_EACH_TEST(Morva::Platform::resetGraphicsRunState)
