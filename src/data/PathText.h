#pragma once
// ASCII case and folder separators of stored paths, for everything that compares paths: the
// file index, the resource names and the catalog's look-up by path. Only ASCII letters
// change case; other bytes (UTF-8 included) are kept as they are. Both "/" and "\" separate
// folders.
#include <algorithm>
#include <string>
#include <string_view>

namespace Morva::Common::PathText {

constexpr bool isSeparator(char c) noexcept {
    return c == '/' || c == '\\';
}
inline constexpr std::string_view separators = "/\\";

constexpr char lowerAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char upperAscii(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowerAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return lowerAscii(c); });
    return out;
}
inline std::string upperAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return upperAscii(c); });
    return out;
}
// Every "\" turned into "/".
inline std::string forwardSlashes(std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}
// The position of the last separator; npos when there is none.
inline std::size_t lastSeparator(std::string_view s) noexcept {
    return s.find_last_of(separators);
}
// The path without the separators at its end.
inline std::string_view trimTrailingSeparators(std::string_view s) noexcept {
    while (!s.empty() && isSeparator(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace Morva::Common::PathText
