#pragma once
// A cap on any single allocation while a fuzz input is read: a count or length taken from
// outside bytes must never size a buffer on its own. Over the cap the target traps, so the
// input is kept as a crash.
//   installAllocationLimit();                // once, in LLVMFuzzerInitialize
//   setAllocationLimit(64 * size + 65536);   // around the reading of one input; 0 = no cap
#include <cstddef>
#include <cstdio>
#include <sanitizer/allocator_interface.h>

namespace MorvaFuzz {

inline thread_local std::size_t gAllocationLimit = 0;

inline void setAllocationLimit(std::size_t bytes) { gAllocationLimit = bytes; }

inline void installAllocationLimit() {
    __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, std::size_t n) {
            if (gAllocationLimit && n > gAllocationLimit) {
                std::fprintf(stderr, "allocation of %zu bytes over the limit %zu\n", n, gAllocationLimit);
                __builtin_trap();
            }
        },
        [](const volatile void*) {});
}

} // namespace MorvaFuzz
