/*
 * Numbers contexts by counting up from 1, which leaves 0 to mean none is live.
 */
#include "platform/GlContext.h"

namespace Morva::Platform::GlContext {
namespace {
std::uint64_t live = 0;
std::uint64_t made = 0;
} // namespace

std::uint64_t current() {
    return live;
}

std::uint64_t opened() {
    live = ++made;
    return live;
}

void closed() {
    live = 0;
}

} // namespace Morva::Platform::GlContext
