/*
 * Encodes lengths in 7-bit groups, and strings as such a length followed by their bytes, into the
 * writer's stream.
 */
#include "data/BinaryWriter.h"

#include <limits>
#include <stdexcept>

namespace Morva::Common {

void BinaryWriter::Write7BitEncodedInt(std::int32_t value) {
    // Unsigned, so the shifts bring in zeros and a negative value ends after five bytes.
    auto v = static_cast<std::uint32_t>(value);
    std::uint8_t buf[5];
    std::size_t n = 0;
    while (v >= 0x80) {
        // The high bit says another byte follows: 300 becomes AC 02.
        buf[n++] = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
    }
    buf[n++] = static_cast<std::uint8_t>(v);
    stream_->write(buf, n);
}

void BinaryWriter::WriteString(std::string_view s) {
    if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("a stored string is at most 2 GiB");
    Write7BitEncodedInt(static_cast<std::int32_t>(s.size()));
    stream_->write(s.data(), s.size());
}

} // namespace Morva::Common
