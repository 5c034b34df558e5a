#include "data/CatalogKinds.h"

#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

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
        t.addRecord<Rom::GameSettings>(Catalog::SIGNATURE_SETTINGS, "GameSettings");
        t.addRecord<Rom::Hero>(Catalog::SIGNATURE_HERO, "Hero");
        t.addRecord<Rom::Item>(Catalog::SIGNATURE_ITEM, "Item");
        t.addRecord<Rom::Skill>(Catalog::SIGNATURE_SKILL, "Skill");
        t.addRecord<Rom::IgnoreItem>(Catalog::SIGNATURE_IGNORE, "IgnoreItem");
        return t;
    }();
    return table;
}

} // namespace Morva::Common
