/*
 * Replaces the placeholders in a text with strings from the caller's callback, and separately
 * reads whole numbers. expand folds doubled backslashes first, then walks the text once, asking
 * kindAt at each backslash and handing the bracketed argument to the callback, and last turns the
 * held characters back. parseNumber stands apart: expand does not call it and passes each argument
 * on as raw text.
 */
#include "host/TextPlaceholders.h"

#include "data/TextCodec.h"

#include <charconv>
#include <limits>

namespace Morva::Engine::TextPlaceholders {

namespace {

constexpr char LITERAL_BACKSLASH = '\t';
constexpr std::string_view LONG_VARIABLE = "Variable";

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The kind that starts at pos and its length; false when none does.
bool kindAt(std::string_view text, std::size_t pos, Kind& kind, std::size_t& length) {
    if (pos >= text.size()) return false;
    length = 1;
    switch (text[pos]) {
    case 'v':
        kind = Kind::Variable;
        return true;
    case 'h':
        kind = Kind::HeroName;
        return true;
    case 's':
        kind = Kind::StringVariable;
        return true;
    case '#':
        kind = Kind::VariableByName;
        return true;
    case '$':
        kind = Kind::StringVariableByName;
        return true;
    case 'H':
        kind = Kind::HeroByName;
        return true;
    default:
        break;
    }
    // The capital V keeps the long form from being caught by the 'v' case above. substr clips at
    // the end of the text, so a word cut short just compares unequal.
    if (text.substr(pos, LONG_VARIABLE.size()) == LONG_VARIABLE) {
        kind = Kind::Variable;
        length = LONG_VARIABLE.size();
        return true;
    }
    return false;
}

} // namespace

std::string expand(std::string_view input, const Evaluator& value) {
    const std::string text =
        Common::TextCodec::replaceAll(input, "\\\\", std::string_view(&LITERAL_BACKSLASH, 1));

    std::string out;
    out.reserve(text.size());
    // The first "]" or line feed at or after the last place asked; found again only once the
    // scan has passed it, so that the search over the whole text is done once.
    std::size_t stop = 0;
    bool stopKnown = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        Kind kind{};
        std::size_t kindLength = 0;
        if (c == '\\' && kindAt(text, pos + 1, kind, kindLength)) {
            const std::size_t open = pos + 1 + kindLength;
            if (open < text.size() && text[open] == '[') {
                if (!stopKnown || (stop != std::string::npos && stop <= open)) {
                    stop = text.find_first_of("]\n", open + 1);
                    stopKnown = true;
                }
                // In \v[5] open is 2 and stop is 4, so the argument is "5" and the scan goes on at
                // 5. When a line feed comes first, or nothing is found, only the backslash is
                // copied and the characters after it are scanned as usual.
                if (stop != std::string::npos && text[stop] == ']') {
                    out += value(kind, std::string_view(text).substr(open + 1, stop - open - 1));
                    pos = stop + 1;
                    continue;
                }
            }
        }
        out += c;
        ++pos;
    }

    for (char& ch : out)
        if (ch == LITERAL_BACKSLASH) ch = '\\';
    return out;
}

std::int32_t parseNumber(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars accepts a minus sign of its own, so without this test "+-5" would be read as -5.
    if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
    std::int64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The digits must reach the end of the text: "12a" gives 0, not 12.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    const std::int64_t v = negative ? -magnitude : magnitude;
    // The range is checked after the sign is applied, so -2147483648 passes while 2147483648 gives
    // 0.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return 0;
    return std::int32_t(v);
}

} // namespace Morva::Engine::TextPlaceholders
