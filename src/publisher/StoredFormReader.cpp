/*
 * Reads named fields out of a stored JSON object and checks hash chains before a container adopts
 * them. The first failure stays in error_ and makes later reads return at once, so a caller can
 * run a series of reads and test ok() at the end. checkChains works without the reader and reports
 * through its result and `why`.
 */
#include "publisher/StoredFormReader.h"

#include <limits>

namespace com::varnok::playforge {

StoredFormReader::StoredFormReader(const StoredJson& stored) : stored_(stored) {
    if (!stored_.is_object()) fail("the stored form is not an object");
}

bool StoredFormReader::fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
}

bool StoredFormReader::readInt(const char* name, std::int32_t& out) {
    if (!ok()) return false;
    auto it = stored_.find(name);
    if (it == stored_.end()) return fail(std::string("\"") + name + "\" is missing");
    if (!ContainerTraits<std::int32_t>::fromJson(*it, out))
        return fail(std::string("\"") + name + "\" is not a 32-bit integer");
    return true;
}

const StoredJson* StoredFormReader::arrayField(const char* name) {
    if (!ok()) return nullptr;
    auto it = stored_.find(name);
    if (it == stored_.end()) {
        fail(std::string("\"") + name + "\" is missing");
        return nullptr;
    }
    if (!it->is_array()) {
        fail(std::string("\"") + name + "\" is not an array");
        return nullptr;
    }
    // Positions and counts are std::int32_t, so a longer array could not be indexed.
    if (it->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        fail(std::string("\"") + name + "\" is too long");
        return nullptr;
    }
    return &*it;
}

bool StoredFormReader::readIntArray(const char* name, std::vector<std::int32_t>& out) {
    return readArray<std::int32_t>(name, out);
}

std::int32_t checkChains(const std::vector<std::int32_t>& buckets, const std::vector<std::int32_t>& hashes,
                         const std::vector<std::int32_t>& next, std::int32_t count,
                         std::vector<char>& onChain, std::string& why) {
    const auto capacity = static_cast<std::int32_t>(buckets.size());
    onChain.assign(buckets.size(), 0);
    std::int32_t visited = 0;
    for (std::int32_t b = 0; b < capacity; ++b) {
        for (std::int32_t p = buckets[b]; p != -1; p = next[p]) {
            // p comes from stored data, so it is tested before it indexes any array.
            if (p < -1 || p >= count) {
                why = "bucket " + std::to_string(b) + " leads to position " + std::to_string(p) +
                      ", outside the used positions";
                return -1;
            }
            // This also ends the walk: a loop comes back to a marked position, so no more than
            // `count` positions are visited.
            if (onChain[p]) {
                why = "position " + std::to_string(p) + " is reached twice (a looping or shared chain)";
                return -1;
            }
            // With a capacity of 4, hash 6 belongs to bucket 2, since 6 % 4 is 2.
            if (hashes[p] < 0 || hashes[p] % capacity != b) {
                why = "position " + std::to_string(p) + " does not belong to the chain of bucket " +
                      std::to_string(b);
                return -1;
            }
            onChain[p] = 1;
            ++visited;
        }
    }
    return visited;
}

} // namespace com::varnok::playforge
