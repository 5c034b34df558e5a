#pragma once
// The little-endian reader of stored data (database files and save slots). It reads values
// straight out of a span of bytes and never past its end: a value that runs past the end
// raises EndOfData (after consuming what remained), a length that cannot be valid raises
// FormatError.
#include "data/Exceptions.h"
#include "data/Guid.h"
#include "data/MemoryStream.h"
#include "data/RomVersion.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace Morva::Common {

static_assert(std::endian::native == std::endian::little, "stored data is read as native little-endian");

class BinaryReader {
public:
    // Reads data as a file of the given format version; by default the version of the file
    // being read now (RomVersion::sReading), taken once, here. The bytes must outlive the reader.
    explicit BinaryReader(std::span<const std::uint8_t> data, std::int32_t romVersion = RomVersion::sReading) noexcept
        : begin_(data.data()), cur_(data.data()), end_(data.data() + data.size()), romVersion_(romVersion) {}
    // A reader never owns its bytes: a temporary vector would be freed before the first read.
    explicit BinaryReader(std::vector<std::uint8_t>&&, std::int32_t = 0) = delete;
    // Over the stream's bytes from its current position; the stream must outlive the reader
    // and is not moved by it.
    explicit BinaryReader(const MemoryStream& stream, std::int32_t romVersion = RomVersion::sReading) noexcept
        : BinaryReader(stream.bytes().subspan(std::min(stream.position(), stream.length())), romVersion) {}
    // A reader never owns its bytes: a temporary stream would be gone before the first read.
    explicit BinaryReader(MemoryStream&&, std::int32_t = 0) = delete;
    virtual ~BinaryReader() = default;

    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    // Any non-zero byte is true.
    bool ReadBoolean() { return ReadByte() != 0; }
    std::uint8_t ReadByte() {
        need(1);
        return *cur_++;
    }
    std::int16_t ReadInt16() { return readValue<std::int16_t>(); }
    std::int32_t ReadInt32() { return readValue<std::int32_t>(); }
    std::uint32_t ReadUInt32() { return readValue<std::uint32_t>(); }
    std::int64_t ReadInt64() { return readValue<std::int64_t>(); }
    float ReadSingle() { return readValue<float>(); }
    // 16 bytes in the stored GUID byte order. A GUID cut short reads as the empty GUID; what
    // remained is consumed all the same.
    Guid ReadGuid() {
        auto s = readSpan(16);
        if (s.size() < 16) return Guid{};
        return Guid::fromBytes(s.data());
    }
    // A 7-bit-length-prefixed UTF-8 string, its bytes kept as stored.
    virtual std::string ReadString() { return readStoredString(); }
    // Up to count bytes: fewer when fewer remain. A negative count is a FormatError.
    std::vector<std::uint8_t> ReadBytes(std::int32_t count);
    // The length prefix of strings: 7 bits per byte, least significant group first, at most
    // five bytes.
    std::int32_t Read7BitEncodedInt();

    // The next count bytes as a view into the same buffer (no copy); fewer when fewer remain.
    std::span<const std::uint8_t> readSpan(std::size_t count) noexcept {
        std::size_t n = std::min(count, remaining());
        std::span<const std::uint8_t> s(cur_, n);
        cur_ += n;
        return s;
    }

    // The payload of a chunk whose stored byte count is n, as a view into the same buffer. A
    // count that is negative or runs past the data gives what remains (logged), so the reader
    // then stands at the end of its data.
    std::span<const std::uint8_t> readChunkPayload(std::int32_t n) {
        if (n >= 0 && static_cast<std::size_t>(n) <= remaining())
            return readSpan(static_cast<std::size_t>(n));
        return readClampedChunkPayload(n);
    }

    // How many entries of at least minEntryBytes each a stored count can really stand for:
    // what a reader may reserve before reading them (0 for a negative count).
    std::size_t countBound(std::int32_t count, std::size_t minEntryBytes) const noexcept {
        if (count <= 0) return 0;
        return std::min(static_cast<std::size_t>(count),
                        remaining() / std::max<std::size_t>(minEntryBytes, 1));
    }

    std::size_t position() const noexcept { return static_cast<std::size_t>(cur_ - begin_); }
    // Clamped to the end of the data.
    void setPosition(std::size_t pos) noexcept { cur_ = begin_ + std::min(pos, length()); }
    std::size_t length() const noexcept { return static_cast<std::size_t>(end_ - begin_); }
    std::size_t remaining() const noexcept { return static_cast<std::size_t>(end_ - cur_); }
    bool atEnd() const noexcept { return cur_ == end_; }
    std::span<const std::uint8_t> data() const noexcept { return {begin_, length()}; }

    // The format version of the file these bytes come from: what version rules compare with.
    // A reader over a chunk's payload is made with its parent's version.
    std::int32_t romVersion() const noexcept { return romVersion_; }

protected:
    std::string readStoredString();

private:
    void need(std::size_t n) {
        if (remaining() < n) overrun();
    }
    [[noreturn]] void overrun();
    std::span<const std::uint8_t> readClampedChunkPayload(std::int32_t n);

    template <class T> T readValue() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, cur_, sizeof(T));
        cur_ += sizeof(T);
        return v;
    }

    const std::uint8_t* begin_;
    const std::uint8_t* cur_;
    const std::uint8_t* end_;
    std::int32_t romVersion_;
};

} // namespace Morva::Common
