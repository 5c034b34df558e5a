#pragma once
// The library's sample lookup: string keys, 32-bit integer values.
#include "publisher/SerializableLookup.h"

#include <cstdint>
#include <string>

namespace com::varnok::playforge {

class TestLookup : public SerializableLookup<std::string, std::int32_t> {
public:
    TestLookup() : SerializableLookup() {}
};

} // namespace com::varnok::playforge
