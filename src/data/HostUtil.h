#pragma once
// Turning data paths into the names of packaged resources.
#include <string>
#include <string_view>

namespace Morva::Common {

class HostUtil {
public:
    // The store name of the resource a data path refers to: "\" becomes "/", ASCII is
    // lower-cased, everything up to and including the last occurrence of the resource root is
    // dropped and every "./" removed. With removeExtension the final extension goes first
    // (XML files are packaged without their extension).
    static std::string pathConvertToHostResource(std::string_view path, bool removeExtension);
    // Removes every occurrence of the path's final extension (the last "." of the last path
    // element and what follows it) from the whole path; unchanged when there is none.
    static std::string GetPathWithoutExtension(std::string_view path);
};

} // namespace Morva::Common
