/*
 * Supplies the message texts that the containers put into their exceptions, and fills numbered
 * placeholders in a message. A caller such as the dictionary's duplicate-key check passes a text
 * and its arguments through Format(), which builds a new string and keeps no state.
 */
#pragma once
// The containers' message texts: each text is exactly its own key.
#include <initializer_list>
#include <string>
#include <string_view>

namespace com::varnok::playforge {

struct SR {
    static constexpr const char* Argument_AddingDuplicate = "Argument_AddingDuplicate";
    static constexpr const char* Arg_HTCapacityOverflow = "Arg_HTCapacityOverflow";
    static constexpr const char* InvalidOperation_EnumFailedVersion = "InvalidOperation_EnumFailedVersion";
    static constexpr const char* InvalidOperation_EnumOpCantHappen = "InvalidOperation_EnumOpCantHappen";
    static constexpr const char* ArgumentOutOfRange_Index = "ArgumentOutOfRange_Index";
    static constexpr const char* Arg_ArrayPlusOffTooSmall = "Arg_ArrayPlusOffTooSmall";
    static constexpr const char* Arg_RankMultiDimNotSupported = "Arg_RankMultiDimNotSupported";
    static constexpr const char* Arg_NonZeroLowerBound = "Arg_NonZeroLowerBound";
    static constexpr const char* Argument_InvalidArrayType = "Argument_InvalidArrayType";
    static constexpr const char* Arg_WrongType = "Arg_WrongType";
    static constexpr const char* NotSupported_KeyCollectionSet = "NotSupported_KeyCollectionSet";
    static constexpr const char* NotSupported_ValueCollectionSet = "NotSupported_ValueCollectionSet";

    // Replaces each "{n}" in `message` by the n-th argument; placeholders without an argument stay.
    // None of the texts above holds a placeholder, so their arguments never show.
    static std::string Format(std::string_view message, std::initializer_list<std::string_view> args) {
        std::string out;
        for (std::size_t i = 0; i < message.size(); ++i) {
            if (message[i] == '{') {
                std::size_t close = message.find('}', i);
                // Needs at least one character between the braces, so "{}" and an unclosed "{" are
                // copied as they stand.
                if (close != std::string_view::npos && close > i + 1) {
                    std::size_t n = 0;
                    bool digits = true;
                    // Reads the number digit by digit: "{12}" gives 1, then 12. Any other
                    // character, as in "{a}", rules the placeholder out.
                    for (std::size_t k = i + 1; k < close; ++k) {
                        if (message[k] < '0' || message[k] > '9')
                            digits = false;
                        else
                            n = n * 10 + static_cast<std::size_t>(message[k] - '0');
                    }
                    // Numbers count from zero: with one argument "{0}" is replaced, while "{1}"
                    // stays in the text.
                    if (digits && n < args.size()) {
                        out += *(args.begin() + n);
                        // Moves to the closing brace, which the loop's increment then steps over;
                        // the inserted argument is not scanned for placeholders itself.
                        i = close;
                        continue;
                    }
                }
            }
            out += message[i];
        }
        return out;
    }
};

} // namespace com::varnok::playforge
