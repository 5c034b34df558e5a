#pragma once
// Composite formatting of texts with numbered placeholders, as the database's texts write them:
// "{0}" is the first argument, "{1:D3}" the second with its digits zero-padded to three, and
// "{{" and "}}" are literal braces. The texts come from game data, so a placeholder that is
// malformed or names a missing argument is kept as it stands instead of failing.
#include <initializer_list>
#include <string>
#include <string_view>

namespace Morva::Common {

std::string formatComposite(std::string_view format, std::initializer_list<std::string_view> args);

} // namespace Morva::Common
