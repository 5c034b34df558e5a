#pragma once
// Reading the entries of a stored list without letting a claimed length size memory: a chunk
// cut short by the end of its file claims bytes that read as zeros, and a list whose count
// reaches into them would otherwise make one entry per few zero bytes of a length that may be
// gigabytes. Entries that lie wholly in those zeros are all zeros; they are read past, not made.
#include "data/BinaryReader.h"
#include "data/Exceptions.h"

#include <cstddef>
#include <cstdint>

namespace Morva::Common::Rom {

// Whether the next of the list's `left` entries, each entryBytes long when it is all zeros,
// starts among the bytes really stored. When it does not, every entry left is read past: the
// reader moves over them, or to the end with EndOfData when they reach beyond it.
//   for (std::int32_t i = 0; i < n && entryStored(r, n - i, 24); ++i) ...
inline bool entryStored(BinaryReader& r, std::int32_t left, std::size_t entryBytes) {
    if (r.realRemaining() > 0) return true;
    const std::size_t skip = static_cast<std::size_t>(left) * entryBytes;
    if (skip > r.remaining()) {
        r.setPosition(r.length());
        throw EndOfData();
    }
    r.setPosition(r.position() + skip);
    return false;
}

} // namespace Morva::Common::Rom
