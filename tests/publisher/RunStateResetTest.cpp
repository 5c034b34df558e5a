// The publisher layer and the host engine it stands on start every test afresh.
#include "support/RunStateReset.h"
#include "platform/GraphicsRunState.h"
#include "publisher/RunState.h"

namespace {
void resetPublisherAndEngine() {
    com::varnok::playforge::resetRunState();
    Morva::Platform::resetGraphicsRunState();
}
} // namespace

MORVA_RESET_RUN_STATE_AROUND_EACH_TEST(resetPublisherAndEngine)
