#pragma once
// Included by the host engine's sound headers: a layer that links only the core (the database,
// the publisher's services) is built with MORVA_CORE_ONLY and cannot reach them.
#ifdef MORVA_CORE_ONLY
#error "a layer below the game includes a sound header of the host engine"
#endif
