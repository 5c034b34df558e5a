#include "data/CatalogKinds.h"

#include "data/IgnoreItem.h"
#include "data/rom/Event.h"
#include "data/rom/Script.h"

#include <stdexcept>

namespace Morva::Common {

void SignatureTable::add(std::int16_t signature, RomType type, std::unique_ptr<Rom::RomItem> (*create)(),
                         std::string fileName) {
    auto it = romSignatureToTypeDic.find(signature);
    if (it != romSignatureToTypeDic.end()) {
        if (it->second.type != type)
            throw std::logic_error("signature " + std::to_string(signature) + " already names " +
                                   Catalog::getTypeFullName(it->second.type));
        return;
    }
    if (romTypeToSignatureDic.contains(type))
        throw std::logic_error(Catalog::getTypeFullName(type) + " already has a signature");
    romSignatureToTypeDic.emplace(signature, KindInfo{type, create, std::move(fileName)});
    romTypeToSignatureDic.emplace(type, signature);
}

// The kinds built into the program, one line each: t.addRecord<Kind>(signature, file name) for
// a record kind, t.addPart<Kind>(signature) for a signed part of other records. A signature
// without a line is skipped like an unknown one.
SignatureTable& signatureTable() {
    static SignatureTable table = [] {
        SignatureTable t;
        t.addRecord<Rom::IgnoreItem>(Catalog::SIGNATURE_IGNORE, "IgnoreItem");
        t.addRecord<Rom::Event>(Catalog::SIGNATURE_EVENT, "Event");
        t.addRecord<Rom::Script>(Catalog::SIGNATURE_SCRIPT, "Script");
        return t;
    }();
    return table;
}

} // namespace Morva::Common
