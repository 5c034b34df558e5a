#pragma once
// A seekable stream over bytes held in memory. Every data file is opened as one; readers
// read values straight out of its buffer.
//
// A stream can share its bytes (share()): they then move, without a copy, into one immutable
// buffer that the stream and whoever took a share (records that keep views into a loaded file)
// hold together. The stream reads on from the shared buffer; writing to it, or taking its
// buffer while others still hold a share, copies the bytes first. A stream can also read bytes
// shared from elsewhere (a read-only map of a file), which it never changes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace Morva::Common {

// The bytes of a loaded file, shared by the records that keep views into them: they never change
// while anyone holds them.
using SharedBytes = std::shared_ptr<const std::span<const std::uint8_t>>;

class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes, bool writable = false)
        : bytes_(std::move(bytes)), writable_(writable) {}
    // A read-only stream over bytes shared from elsewhere (null reads as no bytes).
    explicit MemoryStream(SharedBytes bytes) : shared_(std::move(bytes)) {}

    // A writable, empty stream for writers.
    static MemoryStream forWriting() {
        MemoryStream s;
        s.writable_ = true;
        return s;
    }

    std::size_t length() const { return buf().size(); }
    std::size_t position() const { return pos_; }
    // Positions past the end are allowed; reads there return nothing.
    void setPosition(std::size_t pos) { pos_ = pos; }
    std::size_t remaining() const { return pos_ < length() ? length() - pos_ : 0; }
    bool canWrite() const { return writable_; }

    const std::uint8_t* data() const { return buf().data(); }
    std::span<const std::uint8_t> bytes() const { return buf(); }
    // The bytes as a vector: the stream's own, or (over bytes shared from elsewhere) a copy made
    // the first time.
    const std::vector<std::uint8_t>& buffer() const {
        if (shared_ && own_) return own_->bytes;
        if (shared_ && copy_.empty()) copy_.assign(shared_->begin(), shared_->end());
        return shared_ ? copy_ : bytes_;
    }
    // The bytes, out of the stream (which is left empty): moved when nobody else shares them,
    // copied when records still do or when they came from elsewhere.
    std::vector<std::uint8_t> takeBuffer() {
        if (!shared_) return std::move(bytes_);
        std::vector<std::uint8_t> out = own_ && shared_.use_count() == 1
                                            ? std::move(own_->bytes)
                                            : std::vector<std::uint8_t>(shared_->begin(), shared_->end());
        shared_.reset();
        own_ = nullptr;
        copy_ = {};
        return out;
    }

    // The stream's bytes as one shared, immutable buffer (its own bytes are moved there the first
    // time, never copied); the stream goes on reading them.
    SharedBytes share() {
        if (!shared_) {
            auto own = std::make_shared<Own>(std::move(bytes_));
            bytes_ = {};
            own_ = own.get();
            shared_ = SharedBytes(std::move(own), &own_->view);
        }
        return shared_;
    }

    // Copies up to count bytes to out; returns how many were copied.
    std::size_t read(std::uint8_t* out, std::size_t count) {
        std::size_t n = std::min(count, remaining());
        if (n) std::memcpy(out, data() + pos_, n);
        pos_ += n;
        return n;
    }

    void write(const void* src, std::size_t count) {
        if (!writable_ || count == 0) return;
        if (shared_) { // the shared bytes never change under those who hold them
            bytes_.assign(shared_->begin(), shared_->end());
            shared_.reset();
            own_ = nullptr;
            copy_ = {};
        }
        if (pos_ + count > bytes_.size()) bytes_.resize(pos_ + count);
        std::memcpy(bytes_.data() + pos_, src, count);
        pos_ += count;
    }

private:
    // The stream's own bytes once shared, and the view of them that shares hand out.
    struct Own {
        explicit Own(std::vector<std::uint8_t> b) : bytes(std::move(b)), view(bytes) {}
        std::vector<std::uint8_t> bytes;
        std::span<const std::uint8_t> view;
    };

    std::span<const std::uint8_t> buf() const {
        return shared_ ? *shared_ : std::span<const std::uint8_t>(bytes_);
    }

    std::vector<std::uint8_t> bytes_;
    SharedBytes shared_; // set once the bytes are shared, or when they came from elsewhere
    Own* own_ = nullptr; // what shared_ holds when the bytes were the stream's own
    mutable std::vector<std::uint8_t> copy_; // buffer() of bytes from elsewhere
    std::size_t pos_ = 0;
    bool writable_ = false;
};

} // namespace Morva::Common
