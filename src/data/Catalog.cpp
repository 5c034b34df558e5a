// The catalog's signature table queries and its construction.
#include "data/Catalog.h"

#include "data/CatalogKinds.h"
#include "data/ResourceItem.h"
#include "platform/Log.h"

#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>

namespace Morva::Common {

using Platform::Log;
using Rom::RomItem;

namespace {

std::string demangled(RomType type) {
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // When demangling fails, the raw type name serves instead, so messages still have something to
    // show.
    std::string s = status == 0 && d ? d : type.name();
    // __cxa_demangle allocates its result with malloc, so it's released here after the copy;
    // freeing null does nothing.
    std::free(d);
    return s;
}

} // namespace

// ---- The signature table ----

void Catalog::registerKind(std::int16_t signature, RomType type, std::unique_ptr<RomItem> (*create)(),
                           std::string fileName) {
    signatureTable().add(signature, type, create, std::move(fileName));
}

// The lookup is by exact class: a class derived from a registered kind has no signature unless it
// is registered itself.
std::optional<std::int16_t> Catalog::findSignature(RomType type) {
    const auto& dic = signatureTable().romTypeToSignatureDic;
    auto it = dic.find(type);
    if (it == dic.end()) return std::nullopt;
    return it->second;
}

std::int16_t Catalog::getSignatureFromType(RomType type) {
    if (auto s = findSignature(type)) return *s;
    throw std::out_of_range(getTypeFullName(type) + " has no signature");
}

RomType Catalog::getTypeFromSignature(std::int16_t signature) {
    const auto& dic = signatureTable().romSignatureToTypeDic;
    auto it = dic.find(signature);
    if (it == dic.end()) throw std::out_of_range("no kind has the signature " + std::to_string(signature));
    return it->second.type;
}

std::optional<RomType> Catalog::getType(BinaryReader& reader) {
    std::int16_t signature = reader.ReadInt16();
    const auto& dic = signatureTable().romSignatureToTypeDic;
    auto it = dic.find(signature);
    // The two signature bytes are already consumed here, so the reader stands after them whether
    // or not the kind is known.
    if (it == dic.end()) return std::nullopt;
    return it->second.type;
}

void Catalog::writeType(BinaryWriter& writer, RomType type) {
    // The signature is looked up before the write, so a kind without one throws and leaves the
    // stream untouched.
    writer.WriteInt16(getSignatureFromType(type));
}

std::string Catalog::getTypeFullName(RomType type) {
    std::string s = demangled(type);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out.push_back('.');
            // Skips the second colon, so "A::B" becomes "A.B"; a single colon is copied as it is.
            ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string Catalog::getRomFileName(RomType type) {
    const SignatureTable& table = signatureTable();
    auto sig = table.romTypeToSignatureDic.find(type);
    if (sig == table.romTypeToSignatureDic.end())
        throw std::out_of_range(getTypeFullName(type) + " has no signature");
    // Relies on the two maps agreeing: a signature found by type must also be a key of the other
    // map, or at() throws.
    const std::string& name = table.romSignatureToTypeDic.at(sig->second).fileName;
    // Part kinds are registered with an empty file name and end here.
    if (name.empty()) throw std::out_of_range(getTypeFullName(type) + " is not stored in a file of its own");
    return name + ROM_EXTENSION;
}

// The new record belongs to the caller; it joins the catalog only when it is passed to one of the
// adding methods.
std::unique_ptr<RomItem> Catalog::createItem(std::optional<RomType> kind) {
    if (!kind) {
        Log::warning("未対応のカテゴリのアイテムを追加しようとしました");
        return nullptr;
    }
    const SignatureTable& table = signatureTable();
    auto sig = table.romTypeToSignatureDic.find(*kind);
    if (sig == table.romTypeToSignatureDic.end()) return nullptr;
    const KindInfo& info = table.romSignatureToTypeDic.at(sig->second);
    // Part kinds have a signature but no maker, so they give null without a log line, as
    // unregistered kinds do.
    if (!info.create) return nullptr;
    // The table's maker leaves the GUID to the file reader; a new record gets its own.
    std::unique_ptr<RomItem> item = info.create();
    // A GUID that the maker did set is kept; only the empty one is replaced, because addItem
    // ignores records with an empty GUID.
    if (item->guId.isEmpty()) item->guId = Guid::NewGuid();
    return item;
}

// ---- Construction ----

Catalog::Catalog() {
    signatureTable();
}

Catalog::~Catalog() {
    // Cleared only when it points here, so destroying a second catalog leaves the current one
    // reachable.
    if (sInstance == this) sInstance = nullptr;
}

} // namespace Morva::Common
