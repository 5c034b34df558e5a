#pragma once
// Which OpenGL context is live. GL objects remember the id of the context they were made in, so
// that one released after its context is gone touches nothing. The graphics device opens and
// closes contexts; everything else only asks.
#include "platform/GraphicsOnly.h"

#include <cstdint>

namespace Morva::Platform::GlContext {

// An id for the live context; 0 when there is none. Ids are never reused.
std::uint64_t current();
inline bool isCurrent(std::uint64_t id) {
    return id != 0 && id == current();
}

// For the graphics device: a new context is live (returns its id), or none is.
std::uint64_t opened();
void closed();

} // namespace Morva::Platform::GlContext
