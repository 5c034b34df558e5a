#pragma once
// UTF-8 text taken apart by code point, for the windows that count, cut or type out characters.
// A byte that starts no well-formed sequence counts as one character of its own, so no cut ever
// splits a code point and every text comes apart into pieces that join back into it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Engine::TextUnits {

// Each character of the text as its own UTF-8 piece, in order.
std::vector<std::string> split(std::string_view text);
// The number of characters.
std::size_t count(std::string_view text);
// The first n characters (the whole text when it has fewer).
std::string prefix(std::string_view text, std::size_t n);
// The text without its last character ("" stays "").
std::string dropLast(std::string_view text);

} // namespace Morva::Engine::TextUnits
