#include "data/rom/Script.h"

#include "data/BinaryReaderWrapper.h"
#include "data/Exceptions.h"
#include "data/RomVersion.h"
#include "platform/Log.h"

#include <array>
#include <limits>
#include <stdexcept>
#include <utility>

namespace Morva::Common::Rom {
namespace ScriptCommands {
namespace {

using FuncType = CommandValues::FuncType;

constexpr std::array<const char*, 92> kFuncTypeNames = {
    "IF",
    "LOOP",
    "LABEL",
    "JUMP",
    "BREAK",
    "EXEC",
    "PAUSE",
    "RESUME",
    "END",
    "WAIT",
    "ROTATE",
    "WALK",
    "WALKSPEED",
    "PRIORITY",
    "GRAPHIC",
    "MOVE",
    "PLROTATE",
    "PLWALK",
    "SW_PLLOCK",
    "_UNLOCK",
    "PLMOVE",
    "PLAYBGM",
    "PLAYSE",
    "SPHIDE",
    "SPMOVE",
    "SPPICTURE",
    "SPTEXT",
    "EFFECT",
    "SCREEN",
    "MESSAGE",
    "CHOICES",
    "VARIABLE",
    "SWITCH",
    "ITEM",
    "MONEY",
    "STATUS",
    "BATTLE",
    "SHOP",
    "INN",
    "SAVE",
    "EXIT",
    "FIELD",
    "PARTY",
    "DIALOGUE",
    "TELOP",
    "EMOTE",
    "IFSWITCH",
    "IFVARIABLE",
    "IFITEM",
    "IFMONEY",
    "IFPARTY",
    "PLHIDE",
    "EVHIDE",
    "CAMERA",
    "PLPRIORITY",
    "CHG_EXP",
    "CHG_SKILL",
    "CHG_STTAILM",
    "CHG_HPMP",
    "FULLRECOV",
    "SCREEN_FADE",
    "SCREEN_COLOR",
    "SCREEN_SHAKE",
    "SCREEN_FLASH",
    "PLAYJINGLE",
    "BOSSBATTLE",
    "SW_ENCOUNTING",
    "SW_SAVE",
    "SW_MENU",
    "PLGRAPHIC",
    "HLVARIABLE",
    "ELSE",
    "ENDIF",
    "ENDLOOP",
    "BRANCH",
    "BLANK",
    "STOPSE",
    "SW_CAMLOCK",
    "SW_DASH",
    "PLWALKSPEED",
    "SCRIPT_CS",
    "DEBUGFUNC",
    "CHANGE_HERO_NAME",
    "STRING_VARIABLE",
    "IF_STRING_VARIABLE",
    "CHANGE_STRING_VARIABLE",
    "ROUTE_MOVE",
    "IF_INVENTORY_EMPTY",
    "ITEM_THROW_OUT",
    "WALK_IN_ROWS",
    "WALK_IN_ROWS_ORDER",
    "CHANGE_GAMEOVER_ACTION",
};

constexpr std::uint32_t kContinued = 1u << 30;
// A text's byte length shares its slot word with the kind tag.
constexpr std::uint32_t kMaxTextBytes = (1u << 30) - 1;
// The most kind words that MAX_ATTR attributes take: fourteen kinds in the first word, fifteen
// in each after it.
constexpr int kMaxKindWords =
    (Script::MAX_ATTR + 1 + Script::MAX_ATTR_PER_UNIT - 1) / Script::MAX_ATTR_PER_UNIT;
static_assert(kMaxKindWords == 17);

// Where a script's attributes and texts gather while it is read, before they are copied once
// into storage of their exact size. One per thread, reused by every script.
struct Scratch {
    std::vector<Slot> slots;
    std::string blob;
};
Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// How many of a word's 2-bit fields are marked, for a mask with at most the low bit of each
// field set (the plain bit count, without needing a bit-count instruction).
std::size_t fieldCount(std::uint32_t x) {
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return (x * 0x01010101u) >> 24;
}

std::uint32_t blobOffset(const std::string& blob, std::size_t adding) {
    if (blob.size() + adding > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a script's texts exceed 4 GB");
    return static_cast<std::uint32_t>(blob.size());
}

} // namespace

std::string CommandValues::funcTypeName(FuncType type) {
    auto i = static_cast<std::int32_t>(type);
    if (i >= 0 && i < static_cast<std::int32_t>(kFuncTypeNames.size())) return kFuncTypeNames[i];
    return std::to_string(i);
}

bool CommandValues::isIfType(FuncType t) {
    switch (t) {
    case FuncType::IF:
    case FuncType::SHOP:
    case FuncType::INN:
    case FuncType::IFSWITCH:
    case FuncType::IFVARIABLE:
    case FuncType::IFITEM:
    case FuncType::IFMONEY:
    case FuncType::IFPARTY:
    case FuncType::BOSSBATTLE:
    case FuncType::IF_STRING_VARIABLE:
    case FuncType::IF_INVENTORY_EMPTY:
        return true;
    default:
        return false;
    }
}

bool CommandValues::isScopedType(FuncType t, bool includeBranch) {
    if (isIfType(t) || t == FuncType::LOOP || t == FuncType::CHOICES) return true;
    return includeBranch && (t == FuncType::ELSE || t == FuncType::BRANCH);
}

bool CommandValues::isScopeEndedType(FuncType t, bool includeBranch) {
    if (t == FuncType::ENDIF || t == FuncType::ENDLOOP) return true;
    return includeBranch && (t == FuncType::ELSE || t == FuncType::BRANCH);
}

void Attr::save(BinaryWriter& writer) const {
    switch (type()) {
    case ATTR_INT:
        writer.WriteInt32(static_cast<std::int32_t>(slot_.value));
        break;
    case ATTR_GUID:
        writer.WriteBytes(blob_ + slot_.value, 16);
        break;
    case ATTR_STRING:
        writer.WriteString(stringView());
        break;
    default:
        break;
    }
}

// ---- Building ----

Command CommandList::add(FuncType type, std::int32_t indent) {
    heads_.push_back(Head{type, indent, static_cast<std::uint32_t>(slots_.size())});
    return back();
}

void CommandList::clear() {
    heads_.clear();
    slots_.clear();
    blob_.clear();
}

void CommandList::insertSlot(std::uint32_t i, Slot slot) {
    if (slots_.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a script holds too many attributes");
    if (i + 1 == heads_.size()) {
        slots_.push_back(slot);
        return;
    }
    slots_.insert(slots_.begin() + attrEnd(i), slot);
    for (std::size_t j = i + 1; j < heads_.size(); ++j)
        ++heads_[j].firstAttr;
}

void CommandList::pushText(std::uint32_t i, std::string_view s) {
    if (s.size() > kMaxTextBytes) throw std::length_error("a script text of 1 GB or more");
    std::uint32_t at = blobOffset(blob_, s.size());
    blob_.append(s);
    insertSlot(i, Slot{Attr::ATTR_STRING | static_cast<std::uint32_t>(s.size()) << 2, at});
}

void CommandList::pushGuid(std::uint32_t i, const Guid& g) {
    std::uint32_t at = blobOffset(blob_, 16);
    blob_.append(reinterpret_cast<const char*>(g.bytes.data()), 16);
    insertSlot(i, Slot{Attr::ATTR_GUID, at});
}

// ---- Writing ----

void CommandList::saveCommand(std::uint32_t i, BinaryWriter& writer) const {
    const Head& head = heads_[i];
    writer.WriteInt32(static_cast<std::int32_t>(head.type));
    writer.WriteInt32(head.indent);
    const std::uint32_t b = attrBegin(i), e = attrEnd(i);
    // Kinds from the last attribute to the first: fourteen fill the first word, fifteen each
    // word after it; every word but the last carries the continuation mark.
    std::uint32_t word = 0, packed = 0;
    for (std::uint32_t k = e; k-- > b; ++packed) {
        if (packed % Script::MAX_ATTR_PER_UNIT == Script::MAX_ATTR_PER_UNIT - 1) {
            writer.WriteUInt32(word | kContinued);
            word = 0;
        }
        word = word * 4 + (slots_[k].kind & 3u);
    }
    writer.WriteUInt32(word);
    for (std::uint32_t k = b; k < e; ++k)
        Attr(slots_[k], blob_.data()).save(writer);
}

// ---- Reading ----

// Reads the commands of one script into a list (emptied first): heads straight into it,
// attributes and texts into the thread's scratch, copied into the list by finish(). The
// indents are recomputed as the commands come in.
class CommandList::Loader {
public:
    Loader(CommandList& list, BinaryReader& reader)
        : list_(list), r_(reader), slots_(scratch().slots), blob_(scratch().blob),
          addShopInnBranches_(reader.romVersion() < RomVersion::SCRIPT_SHOP_INN_BRANCHES_FROM) {
        list_.clear();
        slots_.clear();
        blob_.clear();
    }

    void reserve(std::int32_t count) {
        // Every command takes at least its kind, indent and one kind word.
        list_.heads_.reserve(r_.countBound(count, 12));
    }

    // Reads one command; nothing of it is kept unless it is read whole.
    void readCommand() {
        const auto type = static_cast<FuncType>(r_.ReadInt32());
        const std::int32_t stored = r_.ReadInt32();
        const std::uint32_t first = static_cast<std::uint32_t>(slots_.size());
        readAttributes();
        place(type, stored, first, false);
        if (addShopInnBranches_ && (type == FuncType::SHOP || type == FuncType::INN)) {
            place(FuncType::ELSE, 0, static_cast<std::uint32_t>(slots_.size()), true);
            place(FuncType::ENDIF, 0, static_cast<std::uint32_t>(slots_.size()), true);
        }
        committedSlots_ = slots_.size();
        committedBlob_ = blob_.size();
    }

    // Moves the attributes and texts of the whole commands into the list, at their exact size.
    void finish() {
        list_.slots_.assign(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(committedSlots_));
        list_.blob_.assign(blob_.data(), committedBlob_);
        // An unusually large script does not leave its scratch behind.
        constexpr std::size_t kKeptScratchBytes = 1 << 20;
        if (blob_.capacity() > kKeptScratchBytes) std::string().swap(blob_);
        if (slots_.capacity() * sizeof(Slot) > kKeptScratchBytes) std::vector<Slot>().swap(slots_);
    }

private:
    void readAttributes() {
        // The kind words: each continued one is followed by another, up to what MAX_ATTR needs.
        std::uint32_t words[kMaxKindWords];
        int wordCount = 0;
        std::uint32_t word;
        do {
            if (wordCount == kMaxKindWords) throw FormatError(tooMany("kind words"));
            word = r_.ReadUInt32();
            words[wordCount++] = word;
        } while ((word >> 30) != 0);

        // Count the kinds of each word at once: a field's low bit and high bit tell int (01),
        // GUID (10) and text (11) apart; empty fields (00) are skipped.
        std::size_t tagCount = 0, leastBytes = 0;
        for (int w = 0; w < wordCount; ++w) {
            const std::uint32_t fields = words[w] & (kContinued - 1);
            const std::uint32_t lo = fields & 0x15555555u, hi = (fields >> 1) & 0x15555555u;
            const std::size_t ints = fieldCount(lo & ~hi), texts = fieldCount(lo & hi);
            tagCount += fieldCount(lo | hi);
            leastBytes += 4 * ints + texts;
        }
        if (tagCount > static_cast<std::size_t>(Script::MAX_ATTR)) throw FormatError(tooMany("attributes"));
        // Checked before anything is taken for them: the values must fit in what remains.
        if (leastBytes > r_.remaining()) throw EndOfData();

        // The last word holds the first attributes' kinds; field 0 of a word comes first.
        const std::size_t base = slots_.size();
        slots_.resize(base + tagCount);
        Slot* out = slots_.data() + base;
        for (int w = wordCount - 1; w >= 0; --w) {
            for (std::uint32_t fields = words[w] & (kContinued - 1); fields != 0; fields >>= 2) {
                const std::uint32_t tag = fields & 3u;
                if (tag != 0) *out++ = readValue(tag);
            }
        }
    }

    Slot readValue(std::uint32_t tag) {
        switch (tag) {
        case Attr::ATTR_INT:
            return Slot{Attr::ATTR_INT, static_cast<std::uint32_t>(r_.ReadInt32())};
        case Attr::ATTR_GUID: {
            Guid g = r_.ReadGuid();
            std::uint32_t at = blobOffset(blob_, 16);
            blob_.append(reinterpret_cast<const char*>(g.bytes.data()), 16);
            return Slot{Attr::ATTR_GUID, at};
        }
        default: {
            std::uint32_t at = static_cast<std::uint32_t>(blob_.size());
            std::size_t n = readText();
            return Slot{Attr::ATTR_STRING | static_cast<std::uint32_t>(n) << 2, at};
        }
        }
    }

    // Appends a stored string's bytes to the block; returns their count.
    std::size_t readText() {
        if (BinaryReaderWrapper::dictType != BinaryReaderWrapper::DictionaryType::NOT_USE) {
            // A dictionary may replace the text: the reader's own ReadString applies it.
            std::string s = r_.ReadString();
            if (s.size() > kMaxTextBytes) throw FormatError("A script text of 1 GB or more.");
            blobOffset(blob_, s.size());
            blob_.append(s);
            return s.size();
        }
        // Most texts are shorter than 128 bytes: their length is one byte.
        std::int32_t n = r_.ReadByte();
        if (n & 0x80) {
            r_.setPosition(r_.position() - 1);
            n = r_.Read7BitEncodedInt();
        }
        if (n < 0) throw FormatError("Invalid string length " + std::to_string(n) + ".");
        auto bytes = r_.readSpan(static_cast<std::size_t>(n));
        if (bytes.size() < static_cast<std::size_t>(n)) throw EndOfData();
        if (bytes.size() > kMaxTextBytes) throw FormatError("A script text of 1 GB or more.");
        blobOffset(blob_, bytes.size());
        blob_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return bytes.size();
    }

    std::string tooMany(const char* what) const {
        return "The command at position " + std::to_string(list_.heads_.size()) + " has more " + what +
               " than " + std::to_string(Script::MAX_ATTR) + " attributes take.";
    }

    // Appends the command's head with its indent from the running level: an opener at the
    // level deepens what follows; ELSE and BRANCH stand one level up and deepen again; ENDIF
    // and ENDLOOP stand one level up. The level never goes below 0. A stored indent that
    // differs is logged, except for the branches added to old shop and inn commands.
    void place(FuncType type, std::int32_t stored, std::uint32_t firstAttr, bool added) {
        const std::uint8_t shape = blockShape(type);
        if (shape & kUp) --level_;
        if (level_ < 0) level_ = 0;
        if (stored != level_ && !added) [[unlikely]]
            logWrongLine(type);
        list_.heads_.push_back(Head{type, level_, firstAttr});
        if (shape & kDown) ++level_;
    }

    [[gnu::cold, gnu::noinline]] void logWrongLine(FuncType type) const {
        Platform::Log::warning("Wrong line : " + BinaryReaderWrapper::currentEventName + " / " +
                               std::to_string(list_.heads_.size()) + " " + CommandValues::funcTypeName(type));
    }

    // How a kind moves the level: up one before it (ELSE, BRANCH, ENDIF, ENDLOOP), down one
    // after it (openers, ELSE, BRANCH).
    static constexpr std::uint8_t kUp = 1, kDown = 2;
    static std::uint8_t blockShape(FuncType type) {
        static const std::array<std::uint8_t, 92> shapes = [] {
            std::array<std::uint8_t, 92> a{};
            for (std::size_t i = 0; i < a.size(); ++i) {
                auto t = static_cast<FuncType>(i);
                const bool branch = t == FuncType::ELSE || t == FuncType::BRANCH;
                a[i] = static_cast<std::uint8_t>(
                    ((branch || CommandValues::isScopeEndedType(t, false)) ? kUp : 0) |
                    ((branch || CommandValues::isScopedType(t, false)) ? kDown : 0));
            }
            return a;
        }();
        auto i = static_cast<std::uint32_t>(type);
        return i < shapes.size() ? shapes[i] : 0;
    }

    CommandList& list_;
    BinaryReader& r_;
    std::vector<Slot>& slots_;
    std::string& blob_;
    const bool addShopInnBranches_;
    std::int32_t level_ = 0;
    std::size_t committedSlots_ = 0;
    std::size_t committedBlob_ = 0;
};

} // namespace ScriptCommands

void Script::save(BinaryWriter& writer) {
    RomItem::save(writer);
    writer.WriteInt32(static_cast<std::int32_t>(trigger));
    writer.WriteInt32(static_cast<std::int32_t>(commands.size()));
    for (ConstCommand command : std::as_const(commands))
        command.save(writer);
    writer.WriteBoolean(ignoreHeight);
    writer.WriteBoolean(expandArea);
}

void Script::load(BinaryReader& reader) {
    RomItem::load(reader);
    trigger = static_cast<Trigger>(reader.ReadInt32());
    const std::int32_t count = reader.ReadInt32();
    CommandList::Loader loader(commands, reader);
    loader.reserve(count);
    try {
        // An all-zero command is its kind, indent and one kind word.
        for (std::int32_t i = 0; i < count && reader.entryStored(count - i, 12); ++i)
            loader.readCommand();
    } catch (...) {
        loader.finish();
        throw;
    }
    loader.finish();
    ignoreHeight = reader.ReadBoolean();
    expandArea = reader.ReadBoolean();
}

} // namespace Morva::Common::Rom
