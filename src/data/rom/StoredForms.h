#pragma once
// Stored forms shared by the record kinds: enumerations stored as Int32 but held in a small
// type, lists of GUIDs behind a stored count, the element defenses with the ailment
// resistances, and optional parts stored as chunks.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/RomItem.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace Morva::Common::Rom {

// A stored value beyond the small type saturates to its nearest end, so it stays outside the
// named values (a reader that treats unknown values alike still does) and reads back the same
// once written.
template <class E> constexpr E enumFromStored(std::int32_t stored) {
    using U = std::underlying_type_t<E>;
    constexpr std::int64_t lo = std::numeric_limits<U>::min();
    constexpr std::int64_t hi = std::numeric_limits<U>::max();
    return static_cast<E>(static_cast<U>(std::clamp<std::int64_t>(stored, lo, hi)));
}

template <class E> E readEnum(BinaryReader& r) {
    return enumFromStored<E>(r.ReadInt32());
}

template <class E> void writeEnum(BinaryWriter& w, E value) {
    w.WriteInt32(static_cast<std::int32_t>(static_cast<std::underlying_type_t<E>>(value)));
}

// An Int32 count, then that many GUIDs, which replace what list held (a record read over one
// in use, as copyFrom does, holds only what was read). A GUID cut short reads as the empty
// GUID; a count beyond the data ends in EndOfData once the data is used up, with the GUIDs
// read until then kept (those wholly in the zeros of a cut chunk are read past, not made).
inline void readGuidList(BinaryReader& r, std::vector<Guid>& list) {
    std::int32_t n = r.ReadInt32();
    list.clear();
    list.reserve(r.countBound(n, 16));
    for (std::int32_t i = 0; i < n && r.entryStored(n - i, 16); ++i) {
        if (r.atEnd()) throw EndOfData();
        list.push_back(r.ReadGuid());
    }
}

inline void writeGuidList(BinaryWriter& w, const std::vector<Guid>& list) {
    w.WriteInt32(static_cast<std::int32_t>(list.size()));
    for (const Guid& g : list)
        w.WriteGuid(g);
}

// The six element defenses (attrADefense .. attrFDefense), then the six ailment resistances
// (poison, sleep, paralysis, confusion, fascination, death), each an Int32: the block that
// equipment and monsters store alike.
template <class R> void readDefensesAndResistances(BinaryReader& r, R& rec) {
    for (std::int32_t* v :
         {&rec.attrADefense, &rec.attrBDefense, &rec.attrCDefense, &rec.attrDDefense, &rec.attrEDefense,
          &rec.attrFDefense, &rec.poisonResistant, &rec.sleepResistant, &rec.paralysisResistant,
          &rec.confusionResistant, &rec.fascinationResistant, &rec.deathResistant})
        *v = r.ReadInt32();
}

template <class R> void writeDefensesAndResistances(BinaryWriter& w, const R& rec) {
    for (std::int32_t v :
         {rec.attrADefense, rec.attrBDefense, rec.attrCDefense, rec.attrDDefense, rec.attrEDefense,
          rec.attrFDefense, rec.poisonResistant, rec.sleepResistant, rec.paralysisResistant,
          rec.confusionResistant, rec.fascinationResistant, rec.deathResistant})
        w.WriteInt32(v);
}

// A part that the record's type calls for, read from its chunk into a new part.
template <class Part> void readPart(BinaryReader& r, std::unique_ptr<Part>& part) {
    part = std::make_unique<Part>();
    RomItem::readChunk(r, *part);
}

// The part as a chunk, or a new default one when there is none, so that the stored form always
// has the chunks its type calls for.
template <class Part> void writePart(BinaryWriter& w, const std::unique_ptr<Part>& part) {
    if (part) {
        RomItem::writeChunk(w, *part);
    } else {
        Part defaults;
        RomItem::writeChunk(w, defaults);
    }
}

} // namespace Morva::Common::Rom
