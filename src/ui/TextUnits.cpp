/*
 * Walks UTF-8 text forward from byte 0, one character at a time. All four functions take their
 * steps from one helper, so they agree on where each character ends.
 */
#include "ui/TextUnits.h"

#include "data/TextCodec.h"

namespace Morva::Engine::TextUnits {

namespace {
std::size_t unit(std::string_view text, std::size_t pos) {
    const std::size_t n = Common::TextCodec::sequenceLength(text, pos);
    // Never 0, so the loops below advance even over a malformed byte.
    return n == 0 ? 1 : n;
}
} // namespace

std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = unit(text, pos);
        out.emplace_back(text.substr(pos, n));
        pos += n;
    }
    return out;
}

std::size_t count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += unit(text, pos))
        ++n;
    return n;
}

std::string prefix(std::string_view text, std::size_t n) {
    std::size_t pos = 0;
    for (; pos < text.size() && n > 0; --n)
        pos += unit(text, pos);
    return std::string(text.substr(0, pos));
}

std::string dropLast(std::string_view text) {
    std::size_t pos = 0, last = 0;
    while (pos < text.size()) {
        last = pos;
        pos += unit(text, pos);
    }
    // last is still 0 for empty or one-character text, so both give "".
    return std::string(text.substr(0, last));
}

} // namespace Morva::Engine::TextUnits
