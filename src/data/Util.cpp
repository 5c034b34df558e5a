/*
 * Looks up packaged files, compares streams, tests text for white space and reverses directions.
 * Both lookups go through the shared file object and give an empty optional when nothing matches.
 * The methods keep no state of their own, but a stream comparison moves the positions of both
 * streams.
 */
#include "data/Util.h"

#include "data/BinaryReader.h"
#include "data/PathText.h"
#include "data/TextCodec.h"

namespace Morva::Common {
namespace {

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string joinPath(std::string_view dir, std::string_view name) {
    // An empty folder must not gain a separator, or the name would turn into a rooted path.
    if (dir.empty()) return std::string(name);
    std::string joined(dir);
    if (!PathText::isSeparator(joined.back())) joined.push_back('/');
    joined.append(name);
    return joined;
}

} // namespace

std::optional<std::string> Util::searchFile(std::string_view dir, std::string_view fileName) {
    if (!file.dirExists(dir)) return std::nullopt;
    // Only the entry's name is lowered, so fileName must already be in lower case to match.
    // Entries directly in dir win over those in deeper folders.
    for (const std::string& entry : file.getFileSystemEntries(dir))
        if (FileUtil::toLower(file.getFileName(entry)) == fileName) return entry;
    // Every folder path listed here is longer than dir, so the search ends.
    for (const std::string& sub : file.getDirectories(dir))
        if (auto found = searchFile(sub, fileName)) return found;
    return std::nullopt;
}

std::optional<std::string> Util::getDLCInfoPath(std::string_view dir, bool jpPreferred) {
    const char* preferred = jpPreferred ? "dlcinfo_jp.xml" : "dlcinfo_en.xml";
    const char* other = jpPreferred ? "dlcinfo_en.xml" : "dlcinfo_jp.xml";
    for (const char* name : {preferred, "dlcinfo.xml", other}) {
        std::string candidate = joinPath(dir, name);
        if (file.exists(candidate)) return candidate;
    }
    return std::nullopt;
}

bool Util::compareBinary(MemoryStream& a, MemoryStream& b, bool withSeek) {
    if (withSeek) {
        a.setPosition(0);
        b.setPosition(0);
    }
    if (a.length() != b.length()) return true;
    for (;;) {
        std::uint8_t x, y;
        std::size_t gotA = a.read(&x, 1);
        std::size_t gotB = b.read(&y, 1);
        // Equal lengths do not rule this out: without the rewind the two streams may start at
        // different positions.
        if (gotA != gotB) return true; // one ended first
        // Both ended together, so x and y were not filled in; this test has to come before they
        // are compared.
        if (gotA == 0) return false;
        if (x != y) return true;
    }
}

bool Util::IsNullOrWhiteSpace(std::string_view s) {
    std::size_t pos = 0;
    // next() moves on even over an ill-formed byte, so the loop ends. Such a byte reads as U+FFFD,
    // which counts as content.
    while (pos < s.size())
        if (!isWhiteSpace(TextCodec::next(s, pos))) return false;
    return true;
}

int Util::getReverseDir(int dir) {
    switch (dir) {
    case DIR_SER_UP:
        return DIR_SER_DOWN;
    case DIR_SER_DOWN:
        return DIR_SER_UP;
    case DIR_SER_LEFT:
        return DIR_SER_RIGHT;
    case DIR_SER_RIGHT:
        return DIR_SER_LEFT;
    default:
        return -1;
    }
}

Guid Util::readGuid(BinaryReader& reader) {
    return reader.ReadGuid();
}

} // namespace Morva::Common
