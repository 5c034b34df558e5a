#pragma once
// A seekable stream over bytes held in memory. Every data file is opened as one; readers
// read values straight out of its buffer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace Morva::Common {

class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes, bool writable = false)
        : bytes_(std::move(bytes)), writable_(writable) {}

    // A writable, empty stream for writers.
    static MemoryStream forWriting() {
        MemoryStream s;
        s.writable_ = true;
        return s;
    }

    std::size_t length() const { return bytes_.size(); }
    std::size_t position() const { return pos_; }
    // Positions past the end are allowed; reads there return nothing.
    void setPosition(std::size_t pos) { pos_ = pos; }
    std::size_t remaining() const { return pos_ < bytes_.size() ? bytes_.size() - pos_ : 0; }
    bool canWrite() const { return writable_; }

    const std::uint8_t* data() const { return bytes_.data(); }
    std::span<const std::uint8_t> bytes() const { return {bytes_.data(), bytes_.size()}; }
    const std::vector<std::uint8_t>& buffer() const { return bytes_; }
    std::vector<std::uint8_t> takeBuffer() { return std::move(bytes_); }

    // Copies up to count bytes to out; returns how many were copied.
    std::size_t read(std::uint8_t* out, std::size_t count) {
        std::size_t n = std::min(count, remaining());
        if (n) std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
        return n;
    }

    void write(const void* src, std::size_t count) {
        if (!writable_ || count == 0) return;
        if (pos_ + count > bytes_.size()) bytes_.resize(pos_ + count);
        std::memcpy(bytes_.data() + pos_, src, count);
        pos_ += count;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool writable_ = false;
};

} // namespace Morva::Common
