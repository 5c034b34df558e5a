/*
 * Expands numbered placeholders in one left-to-right pass and copies all other text through. A
 * placeholder is cut into an index and a format text, and the numbers in both go through the same
 * strict parser. The formatted argument goes straight to the output, so braces inside an argument
 * are not scanned again.
 */
#include "data/TextFormat.h"

#include <charconv>
#include <vector>

namespace Morva::Common {
namespace {

bool parseNumber(std::string_view text, std::size_t& value) {
    if (text.empty()) return false;
    // An unsigned target takes no sign or leading space, and the end check refuses leftovers, so
    // "-1", "1x" and an overflowing number all fail.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "D<n>": an integer argument with at least n digits, zero-padded after any sign. Other
// format texts and non-integer arguments give the argument unchanged.
std::string applyFormat(std::string_view arg, std::string_view pattern) {
    std::size_t width = 0;
    if (pattern.size() < 2 || (pattern[0] != 'D' && pattern[0] != 'd') ||
        !parseNumber(pattern.substr(1), width))
        return std::string(arg);
    std::string_view sign, digits = arg;
    if (digits.starts_with('-')) {
        sign = "-";
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::string(arg);
    std::string out(sign);
    // "-7" with "D3" has one digit, so two zeros follow the sign: "-007". Longer numbers are not
    // cut.
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out.append(digits);
    return out;
}

} // namespace

std::string formatComposite(std::string_view format, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> list(args);
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size();) {
        char c = format[i];
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out.push_back(c);
            i += 2;
            continue;
        }
        if (c == '{') {
            std::size_t close = format.find('}', i + 1);
            if (close != std::string_view::npos) {
                std::string_view inner = format.substr(i + 1, close - i - 1);
                std::string_view pattern;
                if (std::size_t colon = inner.find(':'); colon != std::string_view::npos) {
                    pattern = inner.substr(colon + 1);
                    inner = inner.substr(0, colon);
                }
                std::size_t index = 0;
                if (parseNumber(inner, index) && index < list.size()) {
                    out += applyFormat(list[index], pattern);
                    i = close + 1;
                    continue;
                }
            }
        }
        // A refused placeholder loses only its opening brace here, so a later one inside it still
        // counts: "{x{0}" with "A" gives "{xA".
        out.push_back(c);
        ++i;
    }
    return out;
}

} // namespace Morva::Common
