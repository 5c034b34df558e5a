/*
 * Keeps preference values in memory, one pool per kind of value, and stores them as a checked JSON
 * image in a file, with a copy in the host's key-value store. Calls on XSaveVault go through
 * saveModel(), which loads the model on first use: from the file, or from the copy when the file's
 * image or JSON is refused. Setters change only the pools and raise isChanged. Save turns the
 * pools into JSON, skips the write when its CRC equals the last written one, and otherwise stores
 * the copy before the file. XSaveVaultAppListener passes the app's focus and quit notices on to
 * NormalSave.
 */
#include "publisher/XSaveVault.h"

#include "platform/AppLifecycle.h"
#include "platform/Log.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeHost.h"

#include <nlohmann/json.hpp>
#include <utf8.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale.h>
#include <stdexcept>
#include <unistd.h>

namespace com::varnok::playforge {

using namespace Morva::Platform;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// ---- Keys ----

namespace {

// One locale for the whole run, so that folding does not depend on the process's current locale.
// "C" stands in where the system has no C.UTF-8; the result is null if neither can be made, and
// foldKey then keeps characters beyond ASCII as they are.
locale_t unicodeLocale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

// Works on ASCII letters alone, whatever the locale; the bytes of a longer UTF-8 sequence pass
// through unchanged.
char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

// Gives keys that differ only in case one form: "Coins" and "COINS" both become "COINS". Each code
// point maps to exactly one other, so a letter whose upper case takes two letters is not expanded.
std::string foldKey(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    // utf8::next throws on malformed input, so such a key gets only its ASCII letters raised and
    // keeps its other bytes.
    if (!utf8::is_valid(key.begin(), key.end())) {
        for (char c : key)
            out += asciiUpper(c);
        return out;
    }
    locale_t loc = unicodeLocale();
    for (auto it = key.begin(); it != key.end();) {
        char32_t cp = utf8::next(it, key.end());
        if (cp < 0x80) {
            out += asciiUpper(static_cast<char>(cp));
            continue;
        }
        wint_t upper = loc ? towupper_l(static_cast<wint_t>(cp), loc) : static_cast<wint_t>(cp);
        utf8::append(static_cast<char32_t>(upper), std::back_inserter(out));
    }
    return out;
}

// ---- CRC32 ----

std::uint32_t CRC32::Compute(std::span<const std::uint8_t> bytes) {
    // crc32_z takes a size_t length, so any span goes in one call.
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0L, Z_NULL, 0), bytes.data(), bytes.size()));
}

// ---- JSON form ----

namespace {

// The float's shortest decimal form, so that 0.1f is written as 0.1.
Json floatJson(float f) {
    // 32 characters hold the shortest form of every float, so ec needs no test.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    // The detour through text matters: 0.1f widened directly to double would be written as
    // 0.10000000149011612.
    return Json(std::strtod(std::string(buf, end).c_str(), nullptr));
}

// Takes whole numbers as well as fractions. The range is tested on the double before the cast:
// 1e39 lies beyond the largest float, about 3.4e38, and throws.
float readFloat(const Json& j, const char* what) {
    if (!j.is_number()) throw std::runtime_error(std::string(what) + " is not a number");
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw std::runtime_error(std::string(what) + " is out of range");
    return static_cast<float>(d);
}

// Accepts a whole number in each form the parser may hold it: unsigned, signed or floating point.
// 3.0 gives 3, while 3.5 and 3000000000 throw.
std::int32_t readInt(const Json& j) {
    if (j.is_number_integer()) {
        // Non-negative integers are parsed as unsigned. Reading them as 64-bit unsigned keeps a
        // huge value from turning negative before the range test.
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                throw std::runtime_error("Value is out of range");
            return static_cast<std::int32_t>(u);
        }
        const auto i = j.get<std::int64_t>();
        if (!std::in_range<std::int32_t>(i)) throw std::runtime_error("Value is out of range");
        return static_cast<std::int32_t>(i);
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The range must be tested before the cast, because converting a double that does not fit
        // is undefined behaviour. Both limits are exact as doubles.
        if (std::trunc(d) != d || d < std::numeric_limits<std::int32_t>::min() ||
            d > std::numeric_limits<std::int32_t>::max())
            throw std::runtime_error("Value is not an integer");
        return static_cast<std::int32_t>(d);
    }
    throw std::runtime_error("Value is not an integer");
}

// JSON has no infinity or NaN; the library would write null, which readPool treats as an absent
// value. The setters call this first, so a refused value changes neither the pools nor isChanged.
void checkFinite(float f) {
    if (!std::isfinite(f)) throw std::invalid_argument("the value is not a finite number");
}

// Writes a pool as an object of entries, for example {"A":{"Key":"a","Value":1}}. The fields are
// chosen at compile time by entry type, and their names must match those readPool looks for.
template <class Entry> Json poolJson(const XSavePool<Entry>& pool) {
    Json out = Json::object();
    pool.forEach([&](const std::string& key, const Entry& e) {
        Json item = Json::object();
        item["Key"] = e.Key;
        if constexpr (std::is_same_v<Entry, UString> || std::is_same_v<Entry, UInteger> ||
                      std::is_same_v<Entry, UBoolean>) {
            item["Value"] = e.Value;
        } else if constexpr (std::is_same_v<Entry, UFloat>) {
            item["Value"] = floatJson(e.Value);
        } else {
            item["ValueX"] = floatJson(e.ValueX);
            item["ValueY"] = floatJson(e.ValueY);
            if constexpr (std::is_same_v<Entry, UVector3>) item["ValueZ"] = floatJson(e.ValueZ);
        }
        out[key] = std::move(item);
    });
    return out;
}

// The counterpart of poolJson. A missing or null pool adds nothing, and a missing or null value
// field leaves the entry's default, so partial data still loads. Data of a wrong type throws,
// which makes takePools give up the whole read.
template <class Entry> void readPool(const Json& root, const char* name, XSavePool<Entry>& pool) {
    auto it = root.find(name);
    if (it == root.end() || it->is_null()) return;
    if (!it->is_object()) throw std::runtime_error(std::string(name) + " is not an object");
    for (const auto& member : it->items()) {
        const std::string& key = member.key();
        const Json& item = member.value();
        if (!item.is_object())
            throw std::runtime_error(std::string(name) + " holds an entry that is not an object");
        Entry e;
        auto k = item.find("Key");
        if (k == item.end() || k->is_null())
            e.Key = key;
        else if (k->is_string())
            e.Key = k->template get<std::string>();
        else
            throw std::runtime_error("Key is not a string");
        auto field = [&item](const char* name) -> const Json* {
            auto f = item.find(name);
            return f == item.end() || f->is_null() ? nullptr : &*f;
        };
        if constexpr (std::is_same_v<Entry, UString>) {
            if (const Json* v = field("Value")) {
                if (!v->is_string()) throw std::runtime_error("Value is not a string");
                e.Value = v->template get<std::string>();
            }
        } else if constexpr (std::is_same_v<Entry, UInteger>) {
            if (const Json* v = field("Value")) e.Value = readInt(*v);
        } else if constexpr (std::is_same_v<Entry, UBoolean>) {
            if (const Json* v = field("Value")) {
                if (!v->is_boolean()) throw std::runtime_error("Value is not a boolean");
                e.Value = v->template get<bool>();
            }
        } else if constexpr (std::is_same_v<Entry, UFloat>) {
            if (const Json* v = field("Value")) e.Value = readFloat(*v, "Value");
        } else {
            if (const Json* v = field("ValueX")) e.ValueX = readFloat(*v, "ValueX");
            if (const Json* v = field("ValueY")) e.ValueY = readFloat(*v, "ValueY");
            if constexpr (std::is_same_v<Entry, UVector3>)
                if (const Json* v = field("ValueZ")) e.ValueZ = readFloat(*v, "ValueZ");
        }
        pool.load(key, std::move(e));
    }
}

// Puts four bytes together, lowest first, so the result does not depend on the machine's byte
// order: the hex bytes 10 01 00 00 give 272. The caller must make sure that at + 3 lies inside b.
std::int32_t readInt32(std::span<const std::uint8_t> b, size_t at) {
    const std::uint32_t u = static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
                            static_cast<std::uint32_t>(b[at + 2]) << 16 |
                            static_cast<std::uint32_t>(b[at + 3]) << 24;
    return static_cast<std::int32_t>(u);
}

// The inverse of readInt32: 272 is appended as the hex bytes 10 01 00 00.
void appendInt32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Writes the bytes to a temporary file beside the target, flushes them to the disk and renames it over
// the target, so that a crash leaves the old file or the new one. Throws std::runtime_error.
void writeReplacing(const fs::path& target, std::span<const std::uint8_t> bytes) {
    // Being in the target's folder keeps the rename within one file system, which it needs to
    // replace the file in a single step.
    const fs::path temp = target.string() + ".tmp";
    auto fail = [&](const char* what) {
        throw std::runtime_error(std::string(what) + " \"" + temp.string() + "\": " + std::strerror(errno));
    };
    // Mode 0600 gives access to the app's own user alone. O_TRUNC drops whatever an interrupted
    // save left in the temporary file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fail("cannot create");
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked for, so the loop continues from `done`; a call
        // interrupted by a signal is simply repeated.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    // Must come before the rename. Otherwise the new name could reach the disk ahead of the data,
    // and a power loss could leave a partial target.
    if (::fsync(fd) != 0) {
        ::close(fd);
        fail("cannot flush");
    }
    if (::close(fd) != 0) fail("cannot close");
    if (::rename(temp.c_str(), target.c_str()) != 0) fail("cannot rename");
    // The rename itself lasts once the folder is flushed too.
    int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
    // Best effort: the new file is already in place, so a folder that cannot be opened or flushed
    // is not treated as an error.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

// ---- The model ----

std::int32_t XSaveVaultSaveModel::GetInt(std::string_view key, std::int32_t defaultValue) const {
    // Like the other getters, this looks only in the pool of its own kind: a key stored with
    // SetString is not found here and gives the default. A lookup adds no entry.
    const UInteger* e = intPool.find(key);
    return e ? e->Value : defaultValue;
}

std::string XSaveVaultSaveModel::GetString(std::string_view key, const std::string& defaultValue) const {
    const UString* e = strPool.find(key);
    return e ? e->Value : defaultValue;
}

bool XSaveVaultSaveModel::GetBool(std::string_view key, bool defaultValue) const {
    const UBoolean* e = boolPool.find(key);
    return e ? e->Value : defaultValue;
}

float XSaveVaultSaveModel::GetFloat(std::string_view key, float defaultValue) const {
    const UFloat* e = floatPool.find(key);
    return e ? e->Value : defaultValue;
}

Vector2 XSaveVaultSaveModel::GetVector2(std::string_view key, Vector2 defaultValue) const {
    const UVector2* e = vector2Pool.find(key);
    return e ? Vector2{e->ValueX, e->ValueY} : defaultValue;
}

Vec3 XSaveVaultSaveModel::GetVector3(std::string_view key, Vec3 defaultValue) const {
    const UVector3* e = vector3Pool.find(key);
    return e ? Vec3{e->ValueX, e->ValueY, e->ValueZ} : defaultValue;
}

void XSaveVaultSaveModel::SetInt(std::string_view key, std::int32_t value) {
    // The setters raise this even if the value stays the same; Save then finds an equal CRC and
    // skips the write. Since a setter touches only its own pool, one key can be present in several
    // pools at once.
    isChanged = true;
    intPool.put(key).Value = value;
}

void XSaveVaultSaveModel::SetString(std::string_view key, const std::string& value) {
    isChanged = true;
    strPool.put(key).Value = value;
}

void XSaveVaultSaveModel::SetBool(std::string_view key, bool value) {
    isChanged = true;
    boolPool.put(key).Value = value;
}

void XSaveVaultSaveModel::SetFloat(std::string_view key, float value) {
    checkFinite(value);
    isChanged = true;
    floatPool.put(key).Value = value;
}

void XSaveVaultSaveModel::SetVector2(std::string_view key, Vector2 value) {
    // All parts are checked before the first change, so a bad y cannot leave a half-set entry.
    checkFinite(value.x);
    checkFinite(value.y);
    isChanged = true;
    UVector2& e = vector2Pool.put(key);
    e.ValueX = value.x;
    e.ValueY = value.y;
}

void XSaveVaultSaveModel::SetVector3(std::string_view key, Vec3 value) {
    checkFinite(value.x);
    checkFinite(value.y);
    checkFinite(value.z);
    isChanged = true;
    UVector3& e = vector3Pool.put(key);
    e.ValueX = value.x;
    e.ValueY = value.y;
    e.ValueZ = value.z;
}

bool XSaveVaultSaveModel::HasKey(std::string_view key) const {
    // One FoldedKey serves all six lookups. The key counts as present whatever kind of value it
    // holds.
    const FoldedKey folded(key);
    return boolPool.find(folded) || strPool.find(folded) || intPool.find(folded) || floatPool.find(folded) ||
           vector2Pool.find(folded) || vector3Pool.find(folded);
}

// Goes through every pool, because the key may be stored under several kinds. The change flag is
// raised even if nothing was found.
void XSaveVaultSaveModel::RemoveKey(std::string_view key) {
    isChanged = true;
    const FoldedKey folded(key);
    boolPool.erase(folded);
    strPool.erase(folded);
    intPool.erase(folded);
    floatPool.erase(folded);
    vector2Pool.erase(folded);
    vector3Pool.erase(folded);
}

// Empties the pools in memory only; the file and its copy keep the old values until the next Save.
void XSaveVaultSaveModel::DeleteAll() {
    isChanged = true;
    strPool.clear();
    floatPool.clear();
    intPool.clear();
    boolPool.clear();
    vector2Pool.clear();
    vector3Pool.clear();
}

std::string XSaveVaultSaveModel::toJson() const {
    // Json is the ordered variant, so members keep the order of these assignments. Save compares
    // the CRC of this text, so a reordering here counts as a change.
    Json root = Json::object();
    root["strPool"] = poolJson(strPool);
    root["floatPool"] = poolJson(floatPool);
    root["intPool"] = poolJson(intPool);
    root["boolPool"] = poolJson(boolPool);
    root["vector2Pool"] = poolJson(vector2Pool);
    root["vector3Pool"] = poolJson(vector3Pool);
    // Part of the text and therefore of the CRC, although takePools does not read it back.
    root["IsLoaded"] = isLoaded;
    // A key or text that is not UTF-8 is written with replacement characters rather than stopping
    // every later save.
    return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// A view of the text's own bytes without a copy, valid only while the text lives and stays
// unchanged.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The file image of the JSON whose CRC is `crc`.
std::vector<std::uint8_t> imageOf(const std::string& json, std::uint32_t crc) {
    // The length field is read back as a signed 32-bit number, so a longer text could not be
    // loaded again.
    if (json.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("the preferences are too large to save");
    // The image is the 8-byte marker, the CRC at offset 8, the JSON's length at 12 and the JSON
    // itself from 16 on. A JSON text of 272 bytes thus makes an image of 288 bytes.
    std::vector<std::uint8_t> out;
    out.reserve(16 + json.size());
    for (char c : std::string_view("SAVEDATA"))
        out.push_back(static_cast<std::uint8_t>(c));
    const auto bytes = bytesOf(json);
    appendInt32(out, crc);
    appendInt32(out, static_cast<std::uint32_t>(json.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace

// Computes the CRC itself; Save calls imageOf directly because it already has the CRC from its
// comparison.
std::vector<std::uint8_t> XSaveVaultSaveModel::buildImage(const std::string& json) {
    return imageOf(json, CRC32::Compute(bytesOf(json)));
}

// Returns the JSON part as a view into `image`, which must therefore outlive the result. Nullopt
// means that the marker, the length or the CRC does not fit; bytes after the JSON are ignored.
std::optional<std::string_view> XSaveVaultSaveModel::checkImage(std::span<const std::uint8_t> image) {
    // The header alone takes 16 bytes. This test keeps the reads at 8 and 12 inside the image and
    // the later image.size() - 16 from wrapping around.
    if (image.size() <= 15) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(image.data()), image.size());
    if (text.substr(0, 4) != "SAVE" || text.substr(4, 4) != "DATA") return std::nullopt;
    const std::int32_t crc = readInt32(image, 8);
    const std::int32_t length = readInt32(image, 12);
    // A length that is negative or runs past the end marks a damaged file.
    if (length < 0 || static_cast<size_t>(length) > image.size() - 16) return std::nullopt;
    const auto json = image.subspan(16, static_cast<size_t>(length));
    if (CRC32::Compute(json) != static_cast<std::uint32_t>(crc)) return std::nullopt;
    return text.substr(16, static_cast<size_t>(length));
}

// Reads into a separate model and moves the pools over only after all six were read, so an
// exception leaves the present pools as they were. Throws on text that is not JSON and on entries
// of a wrong type.
void XSaveVaultSaveModel::takePools(std::string_view json) {
    const Json root = Json::parse(json);
    if (!root.is_object()) throw std::runtime_error("the preferences are not a JSON object");
    XSaveVaultSaveModel read;
    readPool(root, "strPool", read.strPool);
    readPool(root, "floatPool", read.floatPool);
    readPool(root, "intPool", read.intPool);
    readPool(root, "boolPool", read.boolPool);
    readPool(root, "vector2Pool", read.vector2Pool);
    readPool(root, "vector3Pool", read.vector3Pool);
    strPool = std::move(read.strPool);
    floatPool = std::move(read.floatPool);
    intPool = std::move(read.intPool);
    boolPool = std::move(read.boolPool);
    vector2Pool = std::move(read.vector2Pool);
    vector3Pool = std::move(read.vector3Pool);
}

// LoadFromData must have set savePath before this call, since it is handed on to LoadFromBackup.
void XSaveVaultSaveModel::loadFileBytes(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    std::optional<std::string_view> json = checkImage(bytes);
    if (json) {
        try {
            takePools(*json);
            return;
        } catch (const std::exception& e) {
            // A file that passes its check but does not parse is damaged all the same: starting empty
            // would let the next save overwrite both copies with the defaults.
            Log::error(std::string("[XSaveVault] cannot load \"") + fileName + "\": " + e.what() +
                       "; the backup copy is used");
        }
    }
    // Reached only when the image check or the parse failed; a good file has returned above.
    isLoaded = true;
    LoadFromBackup(savePath, fileName);
}

void XSaveVaultSaveModel::LoadFromData(const std::string& folder, const std::string& fileName) {
    // Raised even if nothing gets read, so that the first Save after loading passes its isChanged
    // test.
    isChanged = true;
    const fs::path path = fs::path(folder) / fileName;
    std::error_code ec;
    // With an error_code, exists does not throw for a path that cannot be queried; it returns
    // false and the load ends here.
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that exists but cannot be opened has the fail bit set and stops here with the pools
    // untouched.
    if (!in.eof() && in.fail()) {
        Log::error("[XSaveVault] cannot read \"" + path.string() + "\"");
        return;
    }
    savePath = folder;
    loadFileBytes(bytes, fileName);
}

void XSaveVaultSaveModel::LoadFromBackup(const std::string& folder, const std::string& fileName) {
    isChanged = true;
    // Nothing thrown here reaches the caller, and a failed read leaves the pools alone because
    // takePools changes them only on success.
    try {
        // The key must be built as in Save: the file name followed by BK_SUFFIX.
        const std::string text = PlayforgeHost::keyValueStore().get(fileName + BK_SUFFIX, "JTdCJTdE");
        if (text.empty()) return;
        // Save wrote this text with encodeBytes; decoded, it is the same image as the file's, so
        // the same check applies.
        std::optional<std::vector<std::uint8_t>> image = PFCoreUtils::Encrypter::decodeBytes(text);
        if (!image) return;
        // A short copy fails the image check like any damaged one.
        std::optional<std::string_view> json = checkImage(*image);
        if (!json) {
            isLoaded = true;
            return;
        }
        takePools(*json);
    } catch (...) {
        // The copy is the last resort: without it the store starts empty.
    }
}

void XSaveVaultSaveModel::Save(const std::string& folder, const std::string& fileName,
                               const std::function<void()>& onComplete) {
    // A call that returns here does not run onComplete. The callback runs after a finished write
    // or when the text proves unchanged, not after a failed write.
    if (!isChanged || inFSWrite) return;
    isChanged = false;
    savePath = folder;
    saveName = fileName;
    inFSWrite = true;
    try {
        const std::string json = toJson();
        const std::uint32_t jsonCrc = CRC32::Compute(bytesOf(json));
        const auto crc = static_cast<std::int32_t>(jsonCrc);
        // An equal CRC stands for equal content, so neither the copy nor the file is written
        // again, yet the caller is still told that the save is complete.
        if (crc == lastCrc) {
            inFSWrite = false;
            if (onComplete) onComplete();
            return;
        }
        chunkdata = imageOf(json, jsonCrc);
        // writeReplacing creates files but no folders. An existing folder is left as it is.
        fs::create_directories(folder);
        // The copy first: a file lost in the write is then still found in the store.
        KeyValueStore& store = PlayforgeHost::keyValueStore();
        store.set(fileName + BK_SUFFIX, PFCoreUtils::Encrypter::encodeBytes(chunkdata));
        store.save();
        writeReplacing(fs::path(folder) / fileName, chunkdata);
        // Only a written file counts as the last one.
        lastCrc = crc;
        // Cleared before the callback, so that onComplete may itself set values and call Save.
        inFSWrite = false;
        if (onComplete) onComplete();
    } catch (const std::exception& e) {
        Log::error(std::string("[XSaveVault] save failed: ") + e.what());
        // Lets the next Save try again instead of returning early as unchanged.
        isChanged = true;
        inFSWrite = false;
    }
}

// ---- The facade ----

std::unique_ptr<XSaveVaultSaveModel>& XSaveVault::model() {
    // Never destroyed: the quit notice may come while the program ends.
    static auto* m = new std::unique_ptr<XSaveVaultSaveModel>;
    return *m;
}

// Loads on demand, so the reference is never to a missing model. Do not keep it: unload() destroys
// the model behind it.
XSaveVaultSaveModel& XSaveVault::saveModel() {
    PreCheckSaveData();
    return *model();
}

void XSaveVault::PreCheckSaveData() {
    if (isLoaded && model()) return;
    // The listener is made before the data is loaded, so the app's notices are already being
    // followed once there is something to save.
    XSaveVaultAppListener::Instance();
    model() = std::make_unique<XSaveVaultSaveModel>();
    model()->LoadFromData(GetSaveDirectory(), SaveFileName);
    // Set last: if loading throws, the flag stays down and the next call starts over with a new
    // model.
    isLoaded = true;
}

// Drops the model without saving it. Unsaved changes are lost, and the next access reads the file
// again.
void XSaveVault::unload() {
    model().reset();
    isLoaded = false;
}

namespace {

// The shared body of the TrySet calls. An exception from a setter, such as checkFinite refusing
// NaN, is logged and becomes false; one from the loading step above the try block goes on to the
// caller. True means the value is in memory, not that it is on the disk.
template <class F> bool trySet(F set) {
    XSaveVault::PreCheckSaveData();
    try {
        set(XSaveVault::saveModel());
        return true;
    } catch (const std::exception& e) {
        Log::error(std::string("[XSaveVault] ") + e.what());
        return false;
    }
}

} // namespace

bool XSaveVault::TrySetInt(std::string_view key, std::int32_t value) {
    // Capturing by reference works because trySet runs the lambda before it returns.
    return trySet([&](XSaveVaultSaveModel& m) { m.SetInt(key, value); });
}
bool XSaveVault::TrySetFloat(std::string_view key, float value) {
    return trySet([&](XSaveVaultSaveModel& m) { m.SetFloat(key, value); });
}
bool XSaveVault::TrySetBool(std::string_view key, bool value) {
    return trySet([&](XSaveVaultSaveModel& m) { m.SetBool(key, value); });
}
bool XSaveVault::TrySetString(std::string_view key, const std::string& value) {
    return trySet([&](XSaveVaultSaveModel& m) { m.SetString(key, value); });
}
bool XSaveVault::TrySetVector2(std::string_view key, Vector2 value) {
    return trySet([&](XSaveVaultSaveModel& m) { m.SetVector2(key, value); });
}
bool XSaveVault::TrySetVector3(std::string_view key, Vec3 value) {
    return trySet([&](XSaveVaultSaveModel& m) { m.SetVector3(key, value); });
}

std::int32_t XSaveVault::GetInt(std::string_view key, std::int32_t defaultValue) {
    return saveModel().GetInt(key, defaultValue);
}
float XSaveVault::GetFloat(std::string_view key, float defaultValue) {
    return saveModel().GetFloat(key, defaultValue);
}
std::string XSaveVault::GetString(std::string_view key, const std::string& defaultValue) {
    return saveModel().GetString(key, defaultValue);
}
Vector2 XSaveVault::GetVector2(std::string_view key, Vector2 defaultValue) {
    return saveModel().GetVector2(key, defaultValue);
}
Vec3 XSaveVault::GetVector3(std::string_view key, Vec3 defaultValue) {
    return saveModel().GetVector3(key, defaultValue);
}

bool XSaveVault::HasKey(std::string_view key) {
    return saveModel().HasKey(key);
}

// Changes memory only; unlike DeleteAll, it does not save.
void XSaveVault::DeleteKey(std::string_view key) {
    saveModel().RemoveKey(key);
}

void XSaveVault::DeleteAll() {
    saveModel().DeleteAll();
    // Writes the emptied pools at once, so the old values do not return at the next start just
    // because no later save took place.
    Save();
}

// The message appears when the data was written or found unchanged by its CRC. If isChanged is
// down, nothing is written or logged; a failure is logged by the model and not reported to the
// caller.
void XSaveVault::Save() {
    saveModel().Save(GetSaveDirectory(), SaveFileName, [] { Log::info("[XSaveVault] saved"); });
}

std::string XSaveVault::GetSaveDirectory() {
    std::error_code ec;
    // Resolves links and dots in the part of the path that exists and accepts a missing rest, so
    // the folder need not be there yet. On an error the folder is used as given.
    fs::path canonical = fs::weakly_canonical(PlayforgeHost::dataFolder(), ec);
    return (ec ? PlayforgeHost::dataFolder() : canonical).string();
}

std::string XSaveVault::GetSavePath() {
    return (fs::path(GetSaveDirectory()) / SaveFileName).string();
}

// ---- The app listener ----

XSaveVaultAppListener::XSaveVaultAppListener() {
    AppLifecycle::Listener listener;
    // A listener without a scene object still counts as live. Once its object is destroyed,
    // notices are ignored even though the registration remains until the destructor.
    auto live = [this] { return !object() || !object()->isDestroyed(); };
    listener.pause = [this, live](bool state) {
        if (live()) OnApplicationPause(state);
    };
    listener.focus = [this, live](bool state) {
        if (live()) OnApplicationFocus(state);
    };
    listener.quit = [this, live] {
        if (live()) OnApplicationQuit();
    };
    lifecycleListener_ = AppLifecycle::addListener(std::move(listener));
}

XSaveVaultAppListener::~XSaveVaultAppListener() {
    // Instance() stops handing out this object before it is torn down; the base destructor's own
    // call then has nothing left to clear.
    forgetInstance();
    // The registered lambdas hold `this`, so leaving them in place would let a later notice reach
    // a destroyed object.
    AppLifecycle::removeListener(lifecycleListener_);
}

void XSaveVaultAppListener::start() {
    // CreateSingletonScene marks only objects it makes itself as kept; a listener found in a scene
    // gets its mark here.
    if (object()) SceneManager::main().dontDestroyOnLoad(object());
    XSaveVault::Init();
}

void XSaveVaultAppListener::OnApplicationPause(bool state) {
    // Only noted here; the focus notice decides whether to save.
    isPause = state;
}

void XSaveVaultAppListener::OnApplicationFocus(bool state) {
    isFocus = state;
    // Both states are needed: pause(true) followed by focus(false) reaches NormalSave, while
    // losing focus without a pause does not.
    if (isPause && !isFocus) NormalSave();
}

void XSaveVaultAppListener::OnApplicationQuit() {
    // Saves whatever the pause and focus states are, as no later notice can be counted on.
    NormalSave();
}

} // namespace com::varnok::playforge
