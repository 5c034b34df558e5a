#pragma once
// The little-endian reader of stored data (database files and save slots). It reads values
// straight out of a span of bytes and never past its end: a value that runs past the end
// raises EndOfData (after consuming what remained), a length that cannot be valid raises
// FormatError. Over a chunk cut short by the end of its file, the bytes the chunk claims
// beyond those stored read as zeros; lengths read from data are still held to the bytes
// really stored, so a huge claim allocates nothing: a reader that loops over a stored count
// reserves at most countBound(count, smallest entry) and guards each entry with entryStored.
//
// Sections: ChunkBytes (a chunk's payload); BinaryReader's constructors (spans, chunks,
// streams; temporaries refused), values, strings and raw bytes, chunks and count bounds,
// position, the file's version.
#include "data/Exceptions.h"
#include "data/Guid.h"
#include "data/MemoryStream.h"
#include "data/RomVersion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <ranges>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace Morva::Common {

static_assert(std::endian::native == std::endian::little, "stored data is read as native little-endian");

// The payload of a chunk: the bytes really there, and the length the chunk claims. A chunk
// cut short by the end of its file claims more than it holds; the rest reads as zeros.
struct ChunkBytes {
    ChunkBytes(std::span<const std::uint8_t> bytes, std::size_t claimed) noexcept
        : data(bytes), length(claimed) {}
    // A view over a temporary container would dangle.
    template <class R>
    requires(!std::is_lvalue_reference_v<R> && std::ranges::contiguous_range<R> &&
             !std::ranges::borrowed_range<R>) ChunkBytes(R&&, std::size_t)
    = delete;

    std::span<const std::uint8_t> data;
    std::size_t length; // never below data.size() for what readChunkPayload gives
};

class BinaryReader {
public:
    // Reads data as a file of the given format version; by default the version of the file
    // being read now (RomVersion::sReading), taken once, here. The bytes must outlive the reader.
    explicit BinaryReader(std::span<const std::uint8_t> data,
                          std::int32_t romVersion = RomVersion::sReading) noexcept
        : BinaryReader(ChunkBytes{data, data.size()}, romVersion) {}
    // Over a chunk's payload: reads between the end of its bytes and the length it claims give
    // zeros, which are never stored.
    explicit BinaryReader(ChunkBytes chunk, std::int32_t romVersion = RomVersion::sReading) noexcept
        : data_(chunk.data.data()), size_(chunk.data.size()),
          length_(std::max(chunk.length, chunk.data.size())), romVersion_(romVersion) {}
    // A reader never owns its bytes: a temporary container (a vector, an array) would be freed
    // before the first read. Views (spans) are taken as they are.
    template <class R>
    requires(!std::is_lvalue_reference_v<R> && std::ranges::contiguous_range<R> &&
             !std::ranges::borrowed_range<R>) explicit BinaryReader(R&&, std::int32_t = 0) = delete;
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
    std::uint8_t ReadByte() { return readValue<std::uint8_t>(); }
    std::int16_t ReadInt16() { return readValue<std::int16_t>(); }
    std::int32_t ReadInt32() { return readValue<std::int32_t>(); }
    std::uint32_t ReadUInt32() { return readValue<std::uint32_t>(); }
    std::int64_t ReadInt64() { return readValue<std::int64_t>(); }
    float ReadSingle() { return readValue<float>(); }
    // 16 bytes in the stored GUID byte order. A GUID cut short reads as the empty GUID; what
    // remained is consumed all the same.
    Guid ReadGuid() {
        std::uint8_t b[16];
        if (remaining() < sizeof b) {
            pos_ = length_;
            return Guid{};
        }
        copyOut(b, sizeof b);
        return Guid::fromBytes(b);
    }
    // A 7-bit-length-prefixed UTF-8 string, its bytes kept as stored.
    virtual std::string ReadString() { return readStoredString(); }
    // Up to count of the bytes really there: fewer when fewer remain (zeros past the end of a
    // cut chunk are skipped, not returned). A negative count is a FormatError.
    std::vector<std::uint8_t> ReadBytes(std::int32_t count);
    // The length prefix of strings: 7 bits per byte, least significant group first, at most
    // five bytes.
    std::int32_t Read7BitEncodedInt();

    // Moves past the next count bytes (fewer when fewer remain) and gives those of them that
    // are really there, as a view into the same buffer (no copy).
    std::span<const std::uint8_t> readSpan(std::size_t count) noexcept {
        std::size_t n = std::min(count, remaining());
        std::span<const std::uint8_t> s(data_ + std::min(pos_, size_), realBytesIn(n));
        pos_ += n;
        return s;
    }

    // The payload of a chunk whose stored byte count is n. A count that runs past the end
    // gives a payload whose missing bytes read as zeros, and this reader then stands at its
    // end (logged); a negative count gives what remains (logged).
    ChunkBytes readChunkPayload(std::int32_t n) {
        if (n >= 0 && static_cast<std::size_t>(n) <= remaining()) {
            std::size_t len = static_cast<std::size_t>(n);
            return {readSpan(len), len};
        }
        return readOverlongChunkPayload(n);
    }

    // How many entries of at least minEntryBytes each a stored count can really stand for:
    // what a reader may reserve before reading them (0 for a negative count). Only the bytes
    // really there count, never the zeros of a cut chunk.
    std::size_t countBound(std::int32_t count, std::size_t minEntryBytes) const noexcept {
        if (count <= 0) return 0;
        return std::min(static_cast<std::size_t>(count),
                        realRemaining() / std::max<std::size_t>(minEntryBytes, 1));
    }

    // The one rule for every loop over a stored count: whether the next of the list's `left`
    // entries, each zeroEntryBytes long when it is all zeros, starts among the bytes really
    // stored. When it does not, every entry left lies in the zeros of a cut chunk and is read
    // past, not made: the reader moves over them, or to the end with EndOfData when they reach
    // beyond it. An entry that is partly stored (the last one cut) is read, with zero fill.
    //   for (std::int32_t i = 0; i < n && r.entryStored(n - i, 24); ++i) ...
    bool entryStored(std::int64_t left, std::size_t zeroEntryBytes) {
        if (realRemaining() > 0 || left <= 0) return true;
        const std::size_t entry = std::max<std::size_t>(zeroEntryBytes, 1);
        if (static_cast<std::uint64_t>(left) > remaining() / entry) {
            pos_ = length_;
            throw EndOfData();
        }
        pos_ += static_cast<std::size_t>(left) * entry;
        return false;
    }

    std::size_t position() const noexcept { return pos_; }
    // Clamped to the end of the data.
    void setPosition(std::size_t pos) noexcept { pos_ = std::min(pos, length_); }
    // The length read through, zeros of a cut chunk included.
    std::size_t length() const noexcept { return length_; }
    std::size_t remaining() const noexcept { return length_ - pos_; }
    // The bytes from here that are really stored (no more than remaining()).
    std::size_t realRemaining() const noexcept { return pos_ < size_ ? size_ - pos_ : 0; }
    bool atEnd() const noexcept { return pos_ == length_; }
    // The bytes really stored.
    std::span<const std::uint8_t> data() const noexcept { return {data_, size_}; }

    // The format version of the file these bytes come from: what version rules compare with.
    // A reader over a chunk's payload is made with its parent's version.
    std::int32_t romVersion() const noexcept { return romVersion_; }

    // The shared buffer of a loaded file that these bytes lie in, when the caller keeps it
    // (a catalog load): records may then keep views into it instead of copies. The pointed-to
    // handle must outlive the reader; sub-readers over chunks take it from their parent.
    void shareFile(const SharedBytes* file) noexcept { file_ = file; }
    const SharedBytes* sharedFile() const noexcept { return file_; }

protected:
    std::string readStoredString();

private:
    [[noreturn]] void overrun();
    ChunkBytes readOverlongChunkPayload(std::int32_t n);
    // Of the next n bytes (n <= remaining()), how many are really stored.
    std::size_t realBytesIn(std::size_t n) const noexcept { return std::min(n, realRemaining()); }
    // Copies the next n bytes (n <= remaining()) out, zeros where none are stored, and moves on.
    void copyOut(void* out, std::size_t n) noexcept {
        std::size_t real = realBytesIn(n);
        if (real) std::memcpy(out, data_ + pos_, real);
        if (real < n) std::memset(static_cast<std::uint8_t*>(out) + real, 0, n - real);
        pos_ += n;
    }

    template <class T> T readValue() {
        T v;
        if (size_ - std::min(pos_, size_) >= sizeof(T)) { // the usual case: stored bytes
            std::memcpy(&v, data_ + pos_, sizeof(T));
            pos_ += sizeof(T);
            return v;
        }
        if (remaining() < sizeof(T)) overrun();
        copyOut(&v, sizeof(T));
        return v;
    }

    const std::uint8_t* data_;
    std::size_t size_;   // bytes really stored
    std::size_t length_; // bytes read through: size_ and the zeros after them
    std::size_t pos_ = 0;
    std::int32_t romVersion_;
    const SharedBytes* file_ = nullptr;
};

} // namespace Morva::Common
