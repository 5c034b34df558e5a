/*
 * Implements the reading steps that need more than a plain copy: the end-of-data exit, chunks
 * whose count doesn't fit, raw bytes, and strings with their length prefix. All of them advance
 * the one shared position, through readSpan, ReadByte or directly. A string first takes its length
 * from Read7BitEncodedInt, then checks it against the stored bytes, and only then copies.
 */
#include "data/BinaryReader.h"

#include "platform/Log.h"

namespace Morva::Common {

void BinaryReader::overrun() {
    pos_ = length_;
    throw EndOfData();
}

ChunkBytes BinaryReader::readOverlongChunkPayload(std::int32_t n) {
    if (n < 0) {
        Platform::Log::warning("A chunk claims " + std::to_string(n) + " bytes; it is read from the " +
                               std::to_string(remaining()) + " that remain.");
        // Taken before readSpan moves the position; afterwards remaining() would be 0 and the
        // claimed length would be lost.
        std::size_t rest = remaining();
        return {readSpan(rest), rest};
    }
    Platform::Log::warning("A chunk claims " + std::to_string(n) + " bytes where " +
                           std::to_string(remaining()) + " remain; the missing bytes read as zeros.");
    return {readSpan(remaining()), static_cast<std::size_t>(n)};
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
        // The bytes AC 02 give 0x2C | (2 << 7) = 44 + 256 = 300. In the fifth byte the shift is
        // 28, so only its low four bits fit.
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return static_cast<std::int32_t>(value);
    }
    throw FormatError("Too many bytes in what should have been a 7 bit encoded Int32.");
}

std::string BinaryReader::readStoredString() {
    std::int32_t n = Read7BitEncodedInt();
    if (n < 0) throw FormatError("Invalid string length " + std::to_string(n) + ".");
    // Checked before anything is allocated: a length beyond the bytes really stored is the
    // end of the data, even inside the zeros of a cut chunk.
    if (realRemaining() < static_cast<std::size_t>(n)) overrun();
    std::string s(reinterpret_cast<const char*>(data_ + pos_), static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return s;
}

} // namespace Morva::Common
