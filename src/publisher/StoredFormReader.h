#pragma once
// Reading a container's stored form without trusting it: each field must be present with the right type,
// and the hash chains must be sound, before a container adopts anything.
#include "publisher/ContainerTraits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace com::varnok::playforge {

class StoredFormReader {
public:
    // `stored` must outlive the reader.
    explicit StoredFormReader(const StoredJson& stored);

    // False once any read or check failed; error() then says why (the first failure).
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Records a failure (the first one counts) and returns false.
    bool fail(const std::string& why);

    bool readInt(const char* name, std::int32_t& out);
    bool readIntArray(const char* name, std::vector<std::int32_t>& out);
    template <class T> bool readArray(const char* name, std::vector<T>& out) {
        const StoredJson* a = arrayField(name);
        if (!a) return false;
        std::vector<T> cells(a->size());
        for (std::size_t i = 0; i < a->size(); ++i) {
            if (!ContainerTraits<T>::fromJson((*a)[i], cells[i]))
                return fail(std::string("\"") + name + "\" holds a cell of the wrong type at " +
                            std::to_string(i));
        }
        out = std::move(cells);
        return true;
    }

private:
    const StoredJson* arrayField(const char* name);
    const StoredJson& stored_;
    std::string error_;
};

// The hash chains of a table of buckets.size() positions, of which the first `count` are used. Every
// chain must stay below `count`, visit no position twice (over all chains together: no loops, no shared
// tails) and hold only positions whose hash is >= 0 and belongs to that chain's bucket. Marks the
// visited positions in `onChain` (sized to the capacity) and returns their number, or -1 with `why`.
// The caller has checked that the hash and next arrays are as long as `buckets` and that
// 0 <= count <= capacity.
std::int32_t checkChains(const std::vector<std::int32_t>& buckets, const std::vector<std::int32_t>& hashes,
                         const std::vector<std::int32_t>& next, std::int32_t count,
                         std::vector<char>& onChain, std::string& why);

} // namespace com::varnok::playforge
