#pragma once
// The placeholders of message, choice and caption texts: a backslash, a kind and an argument in
// square brackets, such as \v[5] (variable 5) or \h[0] (the first hero's name). One left-to-right
// pass of a plain scanner; a replaced value is not searched again, so the work stays linear in
// the text's length however long or oddly made the text is.
//
// A doubled backslash stands for one literal backslash and never starts a placeholder. While the
// text is scanned it is held as a tab character, which is why a tab of the text (or of a
// replaced value) comes back as a backslash.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Morva::Engine::TextPlaceholders {

// The kinds, by the text after the backslash (upper and lower case differ).
enum class Kind {
    Variable,             // "v" or "Variable": a numbered variable
    HeroName,             // "h": the name of the n-th hero record
    StringVariable,       // "s": a numbered string variable
    VariableByName,       // "#": the variable of that name
    StringVariableByName, // "$": the string variable of that name
    HeroByName,           // "H": the hero of that record name
};

// What one placeholder becomes; argument is the text between "[" and the first "]".
using Evaluator = std::function<std::string(Kind kind, std::string_view argument)>;

// The text with every placeholder replaced by its value. An argument ends at the first "]" and
// holds no line feed; a backslash that starts no placeholder stays as it is.
std::string expand(std::string_view text, const Evaluator& value);

// A decimal integer with an optional sign and white space around it; 0 for anything else
// (also for a number outside the 32-bit range).
std::int32_t parseNumber(std::string_view text);

} // namespace Morva::Engine::TextPlaceholders
