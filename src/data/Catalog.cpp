#include "data/Catalog.h"

#include "data/BinaryReaderWrapper.h"
#include "data/CatalogKinds.h"
#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/ResourceItem.h"
#include "data/Util.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <limits>
#include <stdexcept>

namespace Morva::Common {

using Platform::Log;
using Resource::ResourceItem;
using Rom::GameSettings;
using Rom::IgnoreItem;
using Rom::RomItem;

namespace {

std::string demangled(RomType type) {
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : type.name();
    std::free(d);
    return s;
}

std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string pathKey(const std::string& path) {
    return upperAscii(FileUtil::GetFullPath(path));
}

// sRomVersion is the version of the file being read only while it is read.
struct RomVersionScope {
    ~RomVersionScope() { Catalog::resetCurrentRomVersion(); }
};

struct SourceModeScope {
    explicit SourceModeScope(Resource::ResourceSource mode) { ResourceItem::sCurrentSourceMode = mode; }
    ~SourceModeScope() { ResourceItem::sCurrentSourceMode = Resource::ResourceSource::RES_USER; }
};

} // namespace

// ---- The signature table ----

void Catalog::registerKind(std::int16_t signature, RomType type, std::unique_ptr<RomItem> (*create)(),
                           std::string fileName) {
    signatureTable().add(signature, type, create, std::move(fileName));
}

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
    if (it == dic.end()) return std::nullopt;
    return it->second.type;
}

void Catalog::writeType(BinaryWriter& writer, RomType type) {
    writer.WriteInt16(getSignatureFromType(type));
}

std::string Catalog::getTypeFullName(RomType type) {
    std::string s = demangled(type);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out.push_back('.');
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
    if (sig == table.romTypeToSignatureDic.end()) throw std::out_of_range(getTypeFullName(type) + " has no signature");
    const std::string& name = table.romSignatureToTypeDic.at(sig->second).fileName;
    if (name.empty()) throw std::out_of_range(getTypeFullName(type) + " is not stored in a file of its own");
    return name + ROM_EXTENSION;
}

std::unique_ptr<RomItem> Catalog::createItem(std::optional<RomType> kind) {
    if (!kind) {
        Log::warning("未対応のカテゴリのアイテムを追加しようとしました");
        return nullptr;
    }
    const SignatureTable& table = signatureTable();
    auto sig = table.romTypeToSignatureDic.find(*kind);
    if (sig == table.romTypeToSignatureDic.end()) return nullptr;
    const KindInfo& info = table.romSignatureToTypeDic.at(sig->second);
    if (!info.create) return nullptr;
    // The table's maker leaves the GUID to the file reader; a new record gets its own.
    std::unique_ptr<RomItem> item = info.create();
    if (item->guId.isEmpty()) item->guId = Guid::NewGuid();
    return item;
}

// ---- Construction ----

Catalog::Catalog() {
    signatureTable();
}

Catalog::~Catalog() {
    if (sInstance == this) sInstance = nullptr;
}

// ---- Reading one container file ----

int Catalog::load(MemoryStream& stream, OVERWRITE_RULES overwrite) {
    RomVersionScope versionScope;
    const std::size_t start = std::min(stream.position(), stream.length());
    BinaryReaderWrapper reader(stream);
    struct Advance {
        MemoryStream& s;
        std::size_t start;
        BinaryReader& r;
        ~Advance() { s.setPosition(start + r.position()); }
    } advance{stream, start, reader};

    auto tag = reader.readSpan(5);
    if (tag.size() != 5 || std::memcmp(tag.data(), ROM_HEADER, 5) != 0) return RESULT_ERROR;

    // The system chunk. Most files end its payload after lastUsedSwitch, so running out of
    // bytes here is the usual case. Any other error (a name of impossible length in the
    // missing-resource list) refuses the whole file and goes to the caller.
    try {
        std::int32_t len0 = reader.ReadInt32();
        reader.ReadInt16();
        BinaryReaderWrapper sys(reader.readChunkPayload(len0), reader.romVersion());
        std::int16_t version = sys.ReadInt16();
        sRomVersion = version;
        romVersion = version;
        lastUsedSwitch = sys.ReadInt32();
        std::int32_t count = sys.ReadInt32();
        // Each entry takes at least a GUID and two empty strings.
        if (count < 0 || static_cast<std::uint64_t>(count) * 18 > sys.remaining()) throw EndOfData();
        for (std::int32_t i = 0; i < count; ++i) {
            Util::readGuid(sys);
            sys.ReadString();
            sys.ReadString();
        }
    } catch (const EndOfData& e) {
        Log::info(e.what());
    }

    if (sRomVersion > ROM_VERSION) return RESULT_ERROR;

    const auto& kinds = signatureTable().romSignatureToTypeDic;
    // Room for the records a file of this size usually holds, bounded by its size.
    itemDic.reserve(itemDic.size() + reader.remaining() / 512);
    while (!reader.atEnd()) {
        if (reader.remaining() < 6) {
            Log::warning("A database file ends inside a chunk header (" + std::to_string(reader.remaining()) +
                         " bytes); the records before it are kept.");
            reader.setPosition(reader.length());
            break;
        }
        std::int32_t n = reader.ReadInt32();
        std::int16_t signature = reader.ReadInt16();
        auto payload = reader.readChunkPayload(n);

        auto kind = kinds.find(signature);
        if (kind == kinds.end() || !kind->second.create) continue;
        std::unique_ptr<RomItem> item = kind->second.create();

        BinaryReaderWrapper chunk(payload, sRomVersion);
        try {
            item->load(chunk);
        } catch (const EndOfData& e) {
            Log::warning(e.what());
        } catch (const FormatError& e) {
            Log::warning(e.what());
        } catch (const FileNotFound& e) {
            Log::warning(item->name + " : " + e.what());
            if (auto* res = dynamic_cast<ResourceItem*>(item.get());
                res && !missingItemDic.contains(res->guId)) {
                item.release();
                missingItemDic.tryAdd(res->guId, std::unique_ptr<ResourceItem>(res));
            }
            continue;
        }
        addItem(std::move(item), overwrite);
    }

    if (auto* settings = findFirstItem<GameSettings>()) gameSettings = settings;
    return RESULT_NOERROR;
}

// ---- The start-up load ----

void Catalog::loadFile(const std::string& path, OVERWRITE_RULES overwrite) {
    try {
        MemoryStream stream = Util::getFileStream(path);
        load(stream, overwrite);
    } catch (const std::exception& e) {
        // One damaged or missing file costs its own records, not the rest of the database.
        Log::error("The database file \"" + path + "\" could not be read: " + e.what());
    }
}

int Catalog::load(bool autoAddNewResource) {
    currentProgress = 0;
    sInstance = this;
    BinaryReaderWrapper::init();
    ResourceItem::sCurrentSourceMode = Resource::ResourceSource::RES_USER;

    std::vector<std::string> files =
        Util::file.getFiles(sResourceDir, "*.lmr", SearchOption::TopDirectoryOnly);
    if (Util::file.dirExists(sResourceDir + "map")) {
        auto maps = Util::file.getFiles(sResourceDir + "map\\", "*.lmr", SearchOption::TopDirectoryOnly);
        files.insert(files.end(), maps.begin(), maps.end());
    }
    maxProgress = static_cast<std::int32_t>(files.size()) + 17;

    for (const std::string& path : files) {
        loadFile(path, NEVER);
        reportProgress(path);
    }

    if (sCommonResourceDir) {
        {
            SourceModeScope system(Resource::ResourceSource::RES_SYSTEM);
            for (const std::string& path :
                 Util::file.getFiles(*sCommonResourceDir, "*.lmr", SearchOption::TopDirectoryOnly))
                loadFile(path, NEVER);
        }
        // The 3D battle maps sit beside the common folder.
        // (Without its trailing separator first, or the ".." would only climb out of the empty
        // element that the separator leaves.)
        std::string common = *sCommonResourceDir;
        while (!common.empty() && (common.back() == '/' || common.back() == '\\'))
            common.pop_back();
        std::string battleDir = FileUtil::removeRelativePathElement(common + "\\..\\3dbattle");
        if (Util::file.dirExists(battleDir)) {
            SourceModeScope system(Resource::ResourceSource::RES_SYSTEM);
            for (const std::string& path :
                 Util::file.getFiles(battleDir, "*.lmr", SearchOption::TopDirectoryOnly))
                loadFile(path, NEVER);
        }
    }

    if (Util::file.exists("rom.dat")) loadFile("rom.dat", NEVER);

    BinaryReaderWrapper::SetToUseDictionary(BinaryReaderWrapper::DictionaryType::NOT_USE,
                                            std::shared_ptr<const BinaryReaderWrapper::UserDictionary>());
    // autoAddNewResource is the editor's scan for new resource files; the game never asks for it.
    if (sProgressListener) sProgressListener(1, 1, "");
    return 0;
}

void Catalog::reportProgress(const std::string& path) {
    if (!sProgressListener) return;
    sProgressListener(currentProgress, maxProgress,
                      path + "(" + std::to_string(currentProgress) + "/" + std::to_string(maxProgress) + ")");
    ++currentProgress;
}

void Catalog::restoreSystemResources(const std::string& fileName) {
    if (!sCommonResourceDir) return;
    SourceModeScope system(Resource::ResourceSource::RES_SYSTEM);
    std::string path = *sCommonResourceDir + fileName;
    try {
        MemoryStream stream = Util::getFileStream(path);
        load(stream, EQUAL_TO_IGNOREITEM);
    } catch (const std::exception& e) {
        Log::error("The system resources \"" + path + "\" could not be restored: " + e.what());
    }
}

void Catalog::SetCurrentDirectory(const std::string&) {
    throw NotImplemented();
}

// ---- Downloaded content ----

void Catalog::createDlcList(bool jpPreferred) {
    sDlcDictionary.clear();
    for (const std::string& folder : Util::file.getDirectories(sDlcDir)) {
        std::string_view leaf = folder;
        if (auto slash = leaf.find_last_of("/\\"); slash != std::string_view::npos)
            leaf.remove_prefix(slash + 1);
        if (leaf == "basic" || leaf == "common") continue;

        auto infoPath = Util::getDLCInfoPath(folder, jpPreferred);
        if (!infoPath) continue;

        std::optional<Guid> guid = Guid{};
        std::optional<std::string> title;
        try {
            auto xml = Util::file.getXmlReader(*infoPath);
            if (!xml) continue;
            while (xml->read()) {
                if (xml->nodeType() != XmlReader::NodeType::Element) continue;
                std::string element = xml->name();
                if (element == "guid") {
                    std::string text = xml->readString();
                    guid = Guid::Parse(text);
                    if (!guid) Log::warning("\"" + *infoPath + "\": \"" + text + "\" is not a GUID");
                } else if (element == "title") {
                    title = xml->readString();
                }
            }
        } catch (const std::exception& e) {
            Log::error("\"" + *infoPath + "\" could not be read: " + e.what());
            continue;
        }
        if (!guid) continue;

        bool allowExport = true;
        std::optional<std::vector<Guid>> disallowed;
        std::string settingsPath = folder + "/" + "GameSettings.lmr";
        if (Util::file.exists(settingsPath)) {
            try {
                Catalog scratch;
                MemoryStream stream = Util::getFileStream(settingsPath);
                scratch.load(stream, NEVER);
                GameSettings* settings = scratch.getGameSettings();
                allowExport = settings->allowExport;
                disallowed = settings->notAllowExportResources;
            } catch (const std::exception& e) {
                Log::error("\"" + settingsPath + "\" could not be read: " + e.what());
            }
        }

        if (!title || sDlcDictionary.contains(*guid)) continue;
        sDlcDictionary.tryAdd(*guid, DlcInfo{*guid, folder, *title, allowExport, std::move(disallowed)});
    }
}

std::vector<DlcInfo> Catalog::getUsingDlcInfoList() {
    std::vector<DlcInfo> list;
    for (const Guid& guid : getGameSettings()->dlcList) {
        const DlcInfo* info = sDlcDictionary.find(guid);
        if (info && std::find(list.begin(), list.end(), *info) == list.end()) list.push_back(*info);
    }
    return list;
}

// ---- Adding and removing ----

void Catalog::append(std::unique_ptr<RomItem> item) {
    auto [slot, inserted] = itemDic.try_emplace(item->guId);
    place(slot->second, std::move(item));
}

void Catalog::place(Owned& slot, std::unique_ptr<RomItem> item) {
    RomItem* raw = item.get();
    std::uint64_t seq = nextSeq_++;
    slot = Owned{std::move(item), seq};
    itemList.push_back(raw);
    kindBucket(RomType(typeid(*raw))).entries.push_back({seq, raw});
    if (namesIndexed_) nameIndex_[raw->name].push_back({seq, raw});
    if (pathsIndexed_) indexPaths(raw);
}

Catalog::KindBucket& Catalog::kindBucket(RomType type) {
    // Files hold runs of one kind; nodes of the map never move.
    if (!lastBucket_ || lastKind_ != type) {
        lastBucket_ = &kinds_[type];
        lastKind_ = type;
    }
    return *lastBucket_;
}

std::unique_ptr<RomItem> Catalog::remove(const Guid& guid) {
    auto it = itemDic.find(guid);
    if (it == itemDic.end()) return nullptr;
    Owned owned = std::move(it->second);
    itemDic.erase(it);
    RomItem* raw = owned.item.get();

    itemList.erase(std::find(itemList.begin(), itemList.end(), raw));
    auto& entries = kindBucket(RomType(typeid(*raw))).entries;
    auto pos = std::lower_bound(entries.begin(), entries.end(), owned.seq,
                                [](const Entry& e, std::uint64_t s) { return e.seq < s; });
    if (pos != entries.end() && pos->item == raw) entries.erase(pos);
    namesIndexed_ = false;
    nameIndex_.clear();
    pathsIndexed_ = false;
    pathIndex_.clear();
    if (gameSettings == raw) gameSettings = nullptr;
    return std::move(owned.item);
}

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
    retired_.push_back(remove(item->guId));
    if (auto* settings = dynamic_cast<GameSettings*>(item.get())) gameSettings = settings;
    append(std::move(item));
}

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

void Catalog::appendItem(RomItem* oldItem, std::unique_ptr<RomItem> newItem) {
    deleteItem(oldItem);
    addItem(std::move(newItem), NEVER);
}

void Catalog::deleteAndIgnoreItem(RomItem* rom) {
    if (!rom) return;
    Guid guid = rom->guId;
    std::string name = rom->name;
    deleteItem(guid);
    auto ignore = std::make_unique<IgnoreItem>(std::move(name));
    ignore->guId = guid;
    addItem(std::move(ignore), NEVER);
}

void Catalog::rebuild(std::vector<std::unique_ptr<RomItem>> ordered) {
    itemList.clear();
    itemDic.clear();
    kinds_.clear();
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

void Catalog::keepOnly(Match keep) {
    std::vector<std::unique_ptr<RomItem>> kept;
    for (RomItem* raw : itemList) {
        auto& owned = itemDic.at(raw->guId).item;
        (keep(raw) ? kept : retired_).push_back(std::move(owned));
    }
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

void Catalog::sortMatching(Match match) {
    std::vector<std::unique_ptr<RomItem>> rest, sorted;
    for (RomItem* raw : itemList)
        (match(raw) ? sorted : rest).push_back(std::move(itemDic.at(raw->guId).item));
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

RomItem* Catalog::getItemFromGuid(const Guid& guId, bool includeIgnoreItem) const {
    auto it = itemDic.find(guId);
    if (it == itemDic.end()) return nullptr;
    RomItem* item = it->second.item.get();
    if (!includeIgnoreItem && dynamic_cast<IgnoreItem*>(item)) return nullptr;
    return item;
}

RomItem* Catalog::getItemFromIndex(int idx) const {
    if (idx < 0 || static_cast<std::size_t>(idx) >= itemList.size()) return nullptr;
    return itemList[static_cast<std::size_t>(idx)];
}

std::vector<RomItem*> Catalog::matching(Match match, const std::string* option) const {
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
        std::vector<Entry> merged;
        merged.reserve(total);
        for (const auto* list : lists)
            merged.insert(merged.end(), list->begin(), list->end());
        std::sort(merged.begin(), merged.end(), [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
        out.reserve(total);
        for (const Entry& e : merged)
            out.push_back(e.item);
    }
    if (option) std::erase_if(out, [&](RomItem* r) { return !r->isOptionMatched(*option); });
    return out;
}

RomItem* Catalog::firstMatching(Match match) const {
    const Entry* first = nullptr;
    for (const auto& [type, bucket] : kinds_) {
        if (bucket.entries.empty()) continue;
        const Entry& front = bucket.entries.front();
        if ((!first || front.seq < first->seq) && match(front.item)) first = &front;
    }
    return first ? first->item : nullptr;
}

void Catalog::buildNameIndex() const {
    nameIndex_.clear();
    for (const auto& [guid, owned] : itemDic)
        nameIndex_[owned.item->name].push_back({owned.seq, owned.item.get()});
    for (auto& [name, entries] : nameIndex_)
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
    namesIndexed_ = true;
}

RomItem* Catalog::firstNamed(std::string_view name, Match match) const {
    if (!namesIndexed_) buildNameIndex();
    auto it = nameIndex_.find(std::string(name));
    if (it == nameIndex_.end()) return nullptr;
    for (const Entry& e : it->second)
        if (match(e.item)) return e.item;
    return nullptr;
}

void Catalog::indexPaths(RomItem* item) const {
    auto* res = dynamic_cast<ResourceItem*>(item);
    if (!res) return;
    // The first record in load order keeps a path; later ones come after it.
    for (const std::string& p : res->getPathList())
        pathIndex_.try_emplace(pathKey(p), res);
}

void Catalog::buildPathIndex() const {
    pathIndex_.clear();
    for (RomItem* item : itemList)
        indexPaths(item);
    pathsIndexed_ = true;
}

ResourceItem* Catalog::getItemFromPath(const std::string& path) const {
    if (!pathsIndexed_) buildPathIndex();
    auto it = pathIndex_.find(pathKey(path));
    return it == pathIndex_.end() ? nullptr : it->second;
}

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

// ---- Writing ----

int Catalog::save(const std::vector<RomItem*>& romList, MemoryStream& stream, bool writeMissingRomList) {
    if (!stream.canWrite()) {
        Log::error("A database file cannot be written into a read-only stream.");
        return RESULT_ERROR;
    }
    BinaryWriter writer(stream);
    writer.WriteBytes(ROM_HEADER, 5);

    ChunkCount system(writer);
    writer.WriteInt16(SIGNATURE_ROOT);
    system.beginPayload();
    writer.WriteInt16(ROM_VERSION);
    writer.WriteInt32(lastUsedSwitch);
    if (writeMissingRomList) {
        writer.WriteInt32(static_cast<std::int32_t>(missingItemDic.size()));
        for (const auto& [guid, res] : missingItemDic) {
            writer.WriteGuid(guid);
            writer.WriteString(res->name);
            writer.WriteString(res->path);
        }
    }
    system.finish();

    for (RomItem* rom : romList) {
        if (!rom) {
            Log::warning("不正なROMデータがあります");
            continue;
        }
        RomType type(typeid(*rom));
        auto signature = findSignature(type);
        if (!signature) {
            Log::warning("カテゴリ " + getTypeFullName(type) + " は未対応です。");
            continue;
        }
        ChunkCount chunk(writer);
        writer.WriteInt16(*signature);
        chunk.beginPayload();
        rom->save(writer);
        chunk.finish();
    }
    return RESULT_NOERROR;
}

} // namespace Morva::Common
