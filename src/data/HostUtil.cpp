#include "data/HostUtil.h"

#include "data/CatalogDirs.h"
#include "data/FileUtil.h"

#include <algorithm>

namespace Morva::Common {
namespace {

// Replaces every occurrence of what, left to right without overlaps.
std::string removeAll(std::string_view s, std::string_view what) {
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    for (std::size_t at; (at = s.find(what, start)) != std::string_view::npos; start = at + what.size())
        out.append(s.substr(start, at - start));
    out.append(s.substr(start));
    return out;
}

} // namespace

std::string HostUtil::GetPathWithoutExtension(std::string_view path) {
    std::size_t dot = path.rfind('.');
    std::size_t sep = path.find_last_of("/\\");
    // A "." in a folder name or at the very end is no extension.
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep) ||
        dot + 1 == path.size())
        return std::string(path);
    return removeAll(path, path.substr(dot));
}

std::string HostUtil::pathConvertToHostResource(std::string_view path, bool removeExtension) {
    std::string s = removeExtension ? GetPathWithoutExtension(path) : std::string(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    s = FileUtil::toLower(s);
    std::string root = FileUtil::toLower(CatalogDirs::sResourceDir);
    if (!root.empty()) {
        std::size_t at = s.rfind(root);
        if (at != std::string::npos) s.erase(0, at + root.size());
    }
    return removeAll(s, "./");
}

} // namespace Morva::Common
