#pragma once
// The library's sample dictionary: string keys, 32-bit integer values.
#include "publisher/SerializableDictionary.h"

#include <cstdint>
#include <string>

namespace com::varnok::playforge {

class TestDictionary : public SerializableDictionary<std::string, std::int32_t> {
public:
    TestDictionary() : SerializableDictionary() {}
};

} // namespace com::varnok::playforge
