#pragma once
// The little-endian writer of stored data, the mirror of BinaryReader. It writes into a
// memory stream: its own, or one it is given.
#include "data/Guid.h"
#include "data/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace Morva::Common {

class BinaryWriter {
public:
    // Writes into a memory buffer of its own.
    BinaryWriter() : stream_(&own_) { own_ = MemoryStream::forWriting(); }
    // Writes into the given stream at its position; the stream must outlive the writer.
    explicit BinaryWriter(MemoryStream& stream) : stream_(&stream) {}
    virtual ~BinaryWriter() = default;

    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    // Each kind has its own name, so that a literal never picks the wrong encoding.
    void WriteBoolean(bool v) { WriteByte(v ? 1 : 0); }
    void WriteByte(std::uint8_t v) { stream_->write(&v, 1); }
    void WriteInt16(std::int16_t v) { writeValue(v); }
    void WriteInt32(std::int32_t v) { writeValue(v); }
    void WriteUInt32(std::uint32_t v) { writeValue(v); }
    void WriteInt64(std::int64_t v) { writeValue(v); }
    void WriteSingle(float v) { writeValue(v); }
    // The byte count as a 7-bit-encoded length, then the UTF-8 bytes.
    void WriteString(std::string_view s);
    void WriteBytes(std::span<const std::uint8_t> bytes) { stream_->write(bytes.data(), bytes.size()); }
    void WriteBytes(const void* data, std::size_t count) { stream_->write(data, count); }
    // The 16 stored bytes.
    void WriteGuid(const Guid& g) { stream_->write(g.bytes.data(), g.bytes.size()); }
    void Write7BitEncodedInt(std::int32_t value);

    MemoryStream& stream() { return *stream_; }
    std::size_t position() const { return stream_->position(); }
    void setPosition(std::size_t pos) { stream_->setPosition(pos); }

private:
    template <class T> void writeValue(T v) { stream_->write(&v, sizeof(T)); }

    MemoryStream own_;
    MemoryStream* stream_;
};

// Writes a chunk's int32 byte count in front of its payload: the constructor leaves room for
// the count, finish() writes there the number of bytes written since the payload began (by
// default right after the count; beginPayload() moves the start past a signature, say).
//   ChunkCount count(writer);  rom.save(writer);  count.finish();
class ChunkCount {
public:
    explicit ChunkCount(BinaryWriter& writer) : w_(writer), at_(writer.position()) {
        w_.WriteInt32(0);
        start_ = w_.position();
    }
    ChunkCount(const ChunkCount&) = delete;
    ChunkCount& operator=(const ChunkCount&) = delete;

    // The payload that the count measures begins here.
    void beginPayload() { start_ = w_.position(); }
    // Patches the count and leaves the writer at the end of the payload.
    void finish() {
        std::size_t end = w_.position();
        w_.setPosition(at_);
        w_.WriteInt32(static_cast<std::int32_t>(end - start_));
        w_.setPosition(end);
    }

private:
    BinaryWriter& w_;
    std::size_t at_;
    std::size_t start_;
};

} // namespace Morva::Common
