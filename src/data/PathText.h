#pragma once
// ASCII case, folder separators and extensions of stored paths, for everything that compares
// or derives paths: the file index, the resource names and the catalog's look-up by path. Only ASCII letters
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

// The extension of the path's file name with its dot (".png"); empty when it has none.
inline std::string extension(std::string_view path) {
    std::size_t slash = lastSeparator(path);
    std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return std::string(path.substr(dot));
}
// The path with its file name's extension replaced (or added): changeExtension(p, "def").
inline std::string changeExtension(std::string_view path, std::string_view ext) {
    std::string out(path.substr(0, path.size() - extension(path).size()));
    out.push_back('.');
    out.append(ext);
    return out;
}
// The folder part of the path, without the separator ("" when there is none).
inline std::string folder(std::string_view path) {
    std::size_t slash = lastSeparator(path);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

} // namespace Morva::Common::PathText
