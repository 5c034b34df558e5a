#pragma once
// The table of record kinds: which class each signature's chunks are read into, and the file
// a kind is stored in. Internal to the catalog; record kinds join it in CatalogKinds.cpp.
#include "data/Catalog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Morva::Common {

struct KindInfo {
    RomType type;
    // Makes a record about to be read from a file (kinds with a loading constructor draw no
    // GUID for it); none for a part kind: a signed part of other records, skipped at a file's
    // top level.
    std::unique_ptr<Rom::RomItem> (*create)();
    // The stored file's name without its extension; empty for kinds without a file.
    std::string fileName;
};

struct SignatureTable {
    std::unordered_map<std::int16_t, KindInfo> romSignatureToTypeDic;
    std::unordered_map<RomType, std::int16_t> romTypeToSignatureDic;

    // Adding the same kind under the same signature again is harmless; a signature held by
    // another kind, or a second signature for one kind, is a programming error (std::logic_error).
    void add(std::int16_t signature, RomType type, std::unique_ptr<Rom::RomItem> (*create)(),
             std::string fileName);

    // A record kind stored in fileName + ".lmr".
    template <class T> void addRecord(std::int16_t signature, std::string fileName) {
        add(signature, RomType(typeid(T)), &Rom::makeForLoading<T>, std::move(fileName));
    }
    template <class T> void addPart(std::int16_t signature) {
        add(signature, RomType(typeid(T)), nullptr, {});
    }
};

// The one table, filled with the kinds built into the program on first use.
SignatureTable& signatureTable();

} // namespace Morva::Common
