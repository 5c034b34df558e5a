#include "data/BinaryReader.h"

#include "platform/Log.h"

namespace Morva::Common {

void BinaryReader::overrun() {
    cur_ = end_;
    throw EndOfData();
}

std::span<const std::uint8_t> BinaryReader::readClampedChunkPayload(std::int32_t n) {
    Platform::Log::warning("A chunk claims " + std::to_string(n) + " bytes where " +
                           std::to_string(remaining()) + " remain; it is read from what remains.");
    return readSpan(remaining());
}

std::vector<std::uint8_t> BinaryReader::ReadBytes(std::int32_t count) {
    if (count < 0) throw FormatError("A negative byte count was asked for.");
    auto s = readSpan(static_cast<std::size_t>(count));
    return {s.begin(), s.end()};
}

std::int32_t BinaryReader::Read7BitEncodedInt() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        std::uint8_t b = ReadByte();
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return static_cast<std::int32_t>(value);
    }
    throw FormatError("Too many bytes in what should have been a 7 bit encoded Int32.");
}

std::string BinaryReader::readStoredString() {
    std::int32_t n = Read7BitEncodedInt();
    if (n < 0) throw FormatError("Invalid string length " + std::to_string(n) + ".");
    // Checked before anything is allocated: a length beyond the data is its end.
    need(static_cast<std::size_t>(n));
    std::string s(reinterpret_cast<const char*>(cur_), static_cast<std::size_t>(n));
    cur_ += n;
    return s;
}

} // namespace Morva::Common
