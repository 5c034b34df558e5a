/*
 * Turns data paths into resource names by a fixed series of text edits. The extension is cut
 * first, then separators and case are made uniform before the root is searched for.
 */
#include "data/HostUtil.h"

#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/TextCodec.h"

#include <algorithm>

namespace Morva::Common {

std::string HostUtil::GetPathWithoutExtension(std::string_view path) {
    std::size_t dot = path.rfind('.');
    std::size_t sep = path.find_last_of("/\\");
    // A "." in a folder name or at the very end is no extension.
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep) ||
        dot + 1 == path.size())
        return std::string(path);
    // For "a.png/b.png" the extension is ".png" and the result is "a/b".
    return TextCodec::replaceAll(path, path.substr(dot), "");
}

std::string HostUtil::pathConvertToHostResource(std::string_view path, bool removeExtension) {
    std::string s = removeExtension ? GetPathWithoutExtension(path) : std::string(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    s = FileUtil::toLower(s);
    std::string root = FileUtil::toLower(CatalogDirs::sResourceDir);
    // An empty root would match at the end of the string, and the erase would then drop the whole
    // path.
    if (!root.empty()) {
        std::size_t at = s.rfind(root);
        if (at != std::string::npos) s.erase(0, at + root.size());
    }
    return TextCodec::replaceAll(s, "./", "");
}

} // namespace Morva::Common
