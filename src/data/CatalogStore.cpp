// The catalog's store: adding, replacing and removing records, and the queries over them.
//
// Removal leaves a hole in the load-ordered list and in its kind's list; holes are closed in
// one pass when a query next needs the lists, so a run of removals (a file re-read under
// ALWAYS) costs one pass, not one per record. The name and path indexes are verified on each
// hit (a record may be renamed, or its paths changed, after it was added), and a look-up the
// index cannot answer falls back to a scan of the records.
#include "data/Catalog.h"

#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/PathText.h"
#include "data/ResourceItem.h"
#include "data/Util.h"

#include <algorithm>
#include <limits>

namespace Morva::Common {

using Resource::ResourceItem;
using Rom::GameSettings;
using Rom::IgnoreItem;
using Rom::RomItem;

namespace {

// Path look-ups ignore ASCII case, "." elements and a missing root: with the root "res/", both
// "a/./B.png" and "RES/A/b.png" become "RES/A/B.PNG".
std::string pathKey(const std::string& path) {
    return PathText::upperAscii(FileUtil::GetFullPath(path));
}

bool bySeq(const auto& a, const auto& b) {
    return a.seq < b.seq;
}

// Puts e into a list kept in load order.
template <class Entry> void insertInOrder(std::vector<Entry>& list, Entry e) {
    auto at = std::upper_bound(list.begin(), list.end(), e,
                               [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
    list.insert(at, e);
}

} // namespace

// ---- Adding and removing ----

void Catalog::append(std::unique_ptr<RomItem> item) {
    // The GUID must be free here: place would overwrite an occupied slot and destroy its record
    // while the lists still point at it. addItem and addNewItem therefore remove the old record
    // first.
    auto [slot, inserted] = itemDic.try_emplace(item->guId);
    place(slot->second, std::move(item));
}

// Gives ownership to the itemDic slot and the bare pointer to the lists. The new number is the
// highest so far, so pushing back keeps the lists sorted for the binary searches. An index not
// built yet is left alone, because its build reads the whole list.
void Catalog::place(Owned& slot, std::unique_ptr<RomItem> item) {
    RomItem* raw = item.get();
    // Nothing here resets the counter, not even rebuild, so an old index entry cannot be taken for
    // a newer record that happens to have the same address.
    std::uint64_t seq = nextSeq_++;
    slot = Owned{std::move(item), seq};
    itemList.push_back(raw);
    listSeq_.push_back(seq);
    kindBucket(RomType(typeid(*raw))).entries.push_back({seq, raw});
    if (namesIndexed_) nameIndex_[raw->name].push_back({seq, raw});
    if (pathsIndexed_) indexPaths({seq, raw});
}

Catalog::KindBucket& Catalog::kindBucket(RomType type) {
    // Files hold runs of one kind; nodes of the map never move.
    if (!lastBucket_ || lastKind_ != type) {
        lastBucket_ = &kinds_[type];
        lastKind_ = type;
    }
    return *lastBucket_;
}

// Hands the record to the caller, or nullptr when the GUID is unknown. The lists get a null
// pointer but keep the number: with 4, 7, 9, removing 7 leaves all three numbers, so binary
// searches still work before closeHoles runs.
std::unique_ptr<RomItem> Catalog::remove(const Guid& guid) {
    auto it = itemDic.find(guid);
    if (it == itemDic.end()) return nullptr;
    // Ownership is taken before the erase, which would otherwise destroy the record that raw is
    // still needed for.
    Owned owned = std::move(it->second);
    itemDic.erase(it);
    RomItem* raw = owned.item.get();
    const Entry self{owned.seq, raw};

    // Both lists are in load order, so the record's place is found by its sequence number.
    auto at = std::lower_bound(listSeq_.begin(), listSeq_.end(), owned.seq);
    if (at != listSeq_.end() && *at == owned.seq) {
        itemList[static_cast<std::size_t>(at - listSeq_.begin())] = nullptr;
        ++listHoles_;
    }
    KindBucket& bucket = kindBucket(RomType(typeid(*raw)));
    auto pos = std::lower_bound(bucket.entries.begin(), bucket.entries.end(), self, bySeq<Entry, Entry>);
    if (pos != bucket.entries.end() && pos->item == raw) {
        pos->item = nullptr;
        ++bucket.holes;
    }
    // Its index entries under its present name and paths; entries left under earlier ones
    // fail verification and go when next met.
    if (namesIndexed_) {
        if (auto named = nameIndex_.find(raw->name); named != nameIndex_.end())
            std::erase_if(named->second, [raw](const Entry& e) { return e.item == raw; });
    }
    if (pathsIndexed_) {
        if (auto* res = dynamic_cast<ResourceItem*>(raw))
            for (const std::string& p : res->getPathList())
                if (auto keyed = pathIndex_.find(pathKey(p)); keyed != pathIndex_.end())
                    std::erase_if(keyed->second, [raw](const Entry& e) { return e.item == raw; });
    }
    // Without this the next getGameSettings would return a record the catalog no longer holds.
    if (gameSettings == raw) gameSettings = nullptr;
    return std::move(owned.item);
}

// Compacts in place: out never passes i, so no unread element is overwritten, and listSeq_ moves
// in step with itemList. A bucket may end up empty but stays in the map, so queries have to test
// for empty entries.
void Catalog::closeHoles() const {
    if (listHoles_) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < itemList.size(); ++i) {
            if (!itemList[i]) continue;
            itemList[out] = itemList[i];
            listSeq_[out] = listSeq_[i];
            ++out;
        }
        itemList.resize(out);
        listSeq_.resize(out);
        listHoles_ = 0;
    }
    for (auto& [type, bucket] : kinds_) {
        if (!bucket.holes) continue;
        std::erase_if(bucket.entries, [](const Entry& e) { return e.item == nullptr; });
        bucket.holes = 0;
    }
}

// Decides by number and pointer without dereferencing e.item, which may point at a record that is
// gone. A hole fails too, since its null differs from e.item, so holes need not be closed first.
bool Catalog::isLive(const Entry& e) const {
    auto at = std::lower_bound(listSeq_.begin(), listSeq_.end(), e.seq);
    return at != listSeq_.end() && *at == e.seq &&
           itemList[static_cast<std::size_t>(at - listSeq_.begin())] == e.item;
}

// A null item, an empty GUID or a refused duplicate ends with the incoming record destroyed. An
// existing record is replaced under ALWAYS, or under EQUAL_TO_IGNOREITEM when it is an IgnoreItem.
void Catalog::addItem(std::unique_ptr<RomItem> item, OVERWRITE_RULES overwrite) {
    if (!item || item->guId.isEmpty()) return;
    auto [it, inserted] = itemDic.try_emplace(item->guId);
    if (inserted) {
        place(it->second, std::move(item));
        return;
    }
    bool existingIsIgnore = dynamic_cast<IgnoreItem*>(it->second.item.get()) != nullptr;
    bool replace = overwrite == ALWAYS || (overwrite == EQUAL_TO_IGNOREITEM && existingIsIgnore);
    if (!replace) return;
    // The iterator is dead after remove, so the old record's class had to be read above. Parking
    // the old record in retired_ keeps pointers given out earlier from dangling here.
    retired_.push_back(remove(item->guId));
    if (auto* settings = dynamic_cast<GameSettings*>(item.get())) gameSettings = settings;
    append(std::move(item));
}

// Returns the error of verify, or 0. The 0 covers an added record as well as one dropped for being
// null, having an empty GUID or meeting an existing GUID without overwrite.
int Catalog::addNewItem(std::unique_ptr<ResourceItem> item, bool overwrite) {
    if (!item || item->guId.isEmpty()) return 0;
    if (itemDic.contains(item->guId)) {
        if (!overwrite) return 0;
        retired_.push_back(remove(item->guId));
    }
    if (auto error = item->verify(); error != Resource::ErrorType::NONE) return static_cast<int>(error);
    append(std::move(item));
    return 0;
}

void Catalog::deleteItem(RomItem* item) {
    if (item) deleteItem(item->guId);
}

void Catalog::deleteItem(const Guid& guid) {
    if (auto removed = remove(guid)) retired_.push_back(std::move(removed));
}

// The new record goes to the end of the load order, not to the old one's place, and is dropped if
// another record still holds its GUID.
void Catalog::appendItem(RomItem* oldItem, std::unique_ptr<RomItem> newItem) {
    deleteItem(oldItem);
    addItem(std::move(newItem), NEVER);
}

// Leaves an IgnoreItem under the same GUID, so a later addItem with NEVER finds the GUID taken and
// the deleted record does not come back.
void Catalog::deleteAndIgnoreItem(RomItem* rom) {
    if (!rom) return;
    Guid guid = rom->guId;
    std::string name = rom->name;
    deleteItem(guid);
    auto ignore = std::make_unique<IgnoreItem>(std::move(name));
    ignore->guId = guid;
    addItem(std::move(ignore), NEVER);
}

// Expects takeAll to have emptied the owners, since clearing itemDic destroys whatever it still
// owns. Records get fresh numbers in the given order, which becomes the load order. The indexes
// are marked unbuilt and built again by the next look-up.
void Catalog::rebuild(std::vector<std::unique_ptr<RomItem>> ordered) {
    itemList.clear();
    listSeq_.clear();
    listHoles_ = 0;
    itemDic.clear();
    kinds_.clear();
    // Points into kinds_, which has just been cleared; if kept, kindBucket could return a dead
    // bucket.
    lastBucket_ = nullptr;
    namesIndexed_ = false;
    nameIndex_.clear();
    pathsIndexed_ = false;
    pathIndex_.clear();
    RomItem* settings = gameSettings;
    gameSettings = nullptr;
    for (auto& item : ordered) {
        if (item.get() == settings) gameSettings = static_cast<GameSettings*>(settings);
        append(std::move(item));
    }
}

// Every record leaves itemDic here: each is found through its own slot, whatever its GUID is now.
std::vector<std::unique_ptr<RomItem>> Catalog::takeAll() {
    // With the holes closed, a number's position in listSeq_ is its record's position in the
    // result: of 4, 9, 12 the record numbered 9 goes to index 1. The slots keep null owners, so
    // rebuild has to follow.
    closeHoles();
    std::vector<std::unique_ptr<RomItem>> all(itemList.size());
    for (auto& [guid, owned] : itemDic) {
        auto at = std::lower_bound(listSeq_.begin(), listSeq_.end(), owned.seq);
        all[static_cast<std::size_t>(at - listSeq_.begin())] = std::move(owned.item);
    }
    return all;
}

void Catalog::keepOnly(Match keep) {
    std::vector<std::unique_ptr<RomItem>> kept;
    for (auto& item : takeAll())
        (keep(item.get()) ? kept : retired_).push_back(std::move(item));
    rebuild(std::move(kept));
}

void Catalog::clear(bool userResOnly) {
    if (!userResOnly) return keepOnly([](RomItem*) { return false; });
    keepOnly([](RomItem* raw) {
        auto* res = dynamic_cast<ResourceItem*>(raw);
        return !res || res->source == Resource::ResourceSource::RES_SYSTEM;
    });
}

void Catalog::verifyAllResource() {
    keepOnly([](RomItem* raw) {
        auto* res = dynamic_cast<ResourceItem*>(raw);
        return !res || Util::file.exists(res->path) || Util::file.dirExists(res->path);
    });
}

// Moves the matching records behind all others and sorts them by falling signature, then by name;
// ties keep their load order. With A and C matching, signatures 5 and 9, the order A, B, C becomes
// B, C, A.
void Catalog::sortMatching(Match match) {
    std::vector<std::unique_ptr<RomItem>> rest, sorted;
    for (auto& item : takeAll())
        (match(item.get()) ? sorted : rest).push_back(std::move(item));
    auto signatureOf = [](const RomItem& r) -> int {
        auto s = findSignature(RomType(typeid(r)));
        return s ? *s : std::numeric_limits<int>::min();
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        int sa = signatureOf(*a), sb = signatureOf(*b);
        if (sa != sb) return sa > sb;
        return a->name < b->name;
    });
    for (auto& item : sorted)
        rest.push_back(std::move(item));
    rebuild(std::move(rest));
}

// ---- Queries ----

const std::vector<RomItem*>& Catalog::getFullList() const {
    // Callers get the live list, not a copy: a later removal puts a null in it until a query
    // closes the holes.
    closeHoles();
    return itemList;
}

RomItem* Catalog::getItemFromGuid(const Guid& guId, bool includeIgnoreItem) const {
    auto it = itemDic.find(guId);
    if (it == itemDic.end()) return nullptr;
    RomItem* item = it->second.item.get();
    if (!includeIgnoreItem && dynamic_cast<IgnoreItem*>(item)) return nullptr;
    return item;
}

RomItem* Catalog::getItemFromIndex(int idx) const {
    const auto& list = getFullList();
    if (idx < 0 || static_cast<std::size_t>(idx) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(idx)];
}

// Selects whole buckets by testing their front record, so match must depend on the class alone;
// option is then tested on each selected record. The result is in load order.
std::vector<RomItem*> Catalog::matching(Match match, const std::string* option) const {
    closeHoles();
    // Every record of a bucket has the same class, so one test answers for the bucket.
    std::vector<const std::vector<Entry>*> lists;
    std::size_t total = 0;
    for (const auto& [type, bucket] : kinds_) {
        if (bucket.entries.empty() || !match(bucket.entries.front().item)) continue;
        lists.push_back(&bucket.entries);
        total += bucket.entries.size();
    }
    std::vector<RomItem*> out;
    if (lists.empty()) return out;
    if (total == itemList.size()) {
        out = itemList;
    } else if (lists.size() == 1) {
        out.reserve(total);
        for (const Entry& e : *lists.front())
            out.push_back(e.item);
    } else {
        // Each bucket is sorted, but their numbers interleave: buckets 1, 4 and 2, 3 must come out
        // as 1, 2, 3, 4.
        std::vector<Entry> merged;
        merged.reserve(total);
        for (const auto* list : lists)
            merged.insert(merged.end(), list->begin(), list->end());
        std::sort(merged.begin(), merged.end(), bySeq<Entry, Entry>);
        out.reserve(total);
        for (const Entry& e : merged)
            out.push_back(e.item);
    }
    if (option) std::erase_if(out, [&](RomItem* r) { return !r->isOptionMatched(*option); });
    return out;
}

RomItem* Catalog::firstMatching(Match match) const {
    closeHoles();
    const Entry* first = nullptr;
    for (const auto& [type, bucket] : kinds_) {
        if (bucket.entries.empty()) continue;
        const Entry& front = bucket.entries.front();
        // The front of a bucket has its lowest number, so comparing fronts finds the earliest
        // record without a merge. Holes must be closed first, or match could be given a null.
        if ((!first || front.seq < first->seq) && match(front.item)) first = &front;
    }
    return first ? first->item : nullptr;
}

void Catalog::buildNameIndex() const {
    closeHoles();
    nameIndex_.clear();
    for (std::size_t i = 0; i < itemList.size(); ++i)
        nameIndex_[itemList[i]->name].push_back({listSeq_[i], itemList[i]});
    namesIndexed_ = true;
}

// Tries the index, then scans. isLive has to pass before an entry's name is read, because a stale
// entry may point at a destroyed record. A name that no record bears costs a full scan on each
// call.
RomItem* Catalog::firstNamed(std::string_view name, Match match) const {
    if (!namesIndexed_) buildNameIndex();
    std::string key(name);
    if (auto it = nameIndex_.find(key); it != nameIndex_.end()) {
        // Entries of records since removed or renamed go; a renamed one is filed under its
        // present name.
        std::vector<Entry> renamed;
        std::erase_if(it->second, [&](const Entry& e) {
            if (!isLive(e)) return true;
            if (e.item->name == name) return false;
            renamed.push_back(e);
            return true;
        });
        for (const Entry& e : it->second)
            if (match(e.item)) return e.item;
        for (const Entry& e : renamed)
            insertInOrder(nameIndex_[e.item->name], e);
    }
    // A record renamed to this name after it was indexed: the index cannot know of it.
    closeHoles();
    for (std::size_t i = 0; i < itemList.size(); ++i) {
        RomItem* item = itemList[i];
        if (item->name != name || !match(item)) continue;
        std::vector<Entry>& list = nameIndex_[key];
        Entry e{listSeq_[i], item};
        if (std::find_if(list.begin(), list.end(), [&](const Entry& x) { return x.item == item; }) ==
            list.end())
            insertInOrder(list, e);
        return item;
    }
    return nullptr;
}

// Only resources are filed. A record's paths are entered one after another, so checking the last
// entry is enough to file it once when two of its paths give the same key.
void Catalog::indexPaths(const Entry& e) const {
    auto* res = dynamic_cast<ResourceItem*>(e.item);
    if (!res) return;
    for (const std::string& p : res->getPathList()) {
        std::vector<Entry>& list = pathIndex_[pathKey(p)];
        if (list.empty() || list.back().item != e.item) list.push_back(e);
    }
}

void Catalog::buildPathIndex() const {
    closeHoles();
    pathIndex_.clear();
    for (std::size_t i = 0; i < itemList.size(); ++i)
        indexPaths({listSeq_[i], itemList[i]});
    pathsIndexed_ = true;
}

ResourceItem* Catalog::getItemFromPath(const std::string& path) const {
    if (!pathsIndexed_) buildPathIndex();
    const std::string key = pathKey(path);
    auto holds = [&](ResourceItem* res) {
        for (const std::string& p : res->getPathList())
            if (pathKey(p) == key) return true;
        return false;
    };
    if (auto it = pathIndex_.find(key); it != pathIndex_.end()) {
        // Entries of records since removed, or whose paths changed, go; a changed one is
        // filed under its present paths.
        std::vector<Entry> changed;
        std::erase_if(it->second, [&](const Entry& e) {
            if (!isLive(e)) return true;
            if (holds(static_cast<ResourceItem*>(e.item))) return false;
            changed.push_back(e);
            return true;
        });
        if (!it->second.empty()) return static_cast<ResourceItem*>(it->second.front().item);
        for (const Entry& e : changed)
            indexPaths(e);
    }
    // A record given this path after it was indexed: the index cannot know of it.
    closeHoles();
    for (std::size_t i = 0; i < itemList.size(); ++i) {
        auto* res = dynamic_cast<ResourceItem*>(itemList[i]);
        if (!res || !holds(res)) continue;
        insertInOrder(pathIndex_[key], Entry{listSeq_[i], res});
        return res;
    }
    return nullptr;
}

// gameSettings acts as a cache: when it is null the query refills it, and a new record is created
// only if the query finds none.
GameSettings* Catalog::getGameSettings() {
    if (gameSettings) return gameSettings;
    if (auto* first = findFirstItem<GameSettings>()) return gameSettings = first;
    auto settings = std::make_unique<GameSettings>();
    GameSettings* raw = settings.get();
    addItem(std::move(settings), NEVER);
    gameSettings = raw;
    return raw;
}

ResourceItem* Catalog::getRemovedRomInfo(const Guid& guid) const {
    const auto* found = missingItemDic.find(guid);
    return found ? found->get() : nullptr;
}

} // namespace Morva::Common
