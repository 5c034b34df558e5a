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
constexpr std::uint32_t kMaxTextBytes = (1u << 30) - 1;
// The most kind words that MAX_ATTR attributes take: fourteen kinds in the first word, fifteen
// in each after it.
constexpr int kMaxKindWords =
    (Script::MAX_ATTR + 1 + Script::MAX_ATTR_PER_UNIT - 1) / Script::MAX_ATTR_PER_UNIT;
static_assert(kMaxKindWords == 17);

// The length in front of a stored text, at most four bytes of 7 bits (so below kMaxTextBytes),
// read from p up to end; false when it is longer, runs past end, or leaves fewer than its count
// of bytes. p is left on the text's first byte.
bool storedTextLength(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& n) {
    n = 0;
    int shift = 0;
    std::uint8_t b;
    do {
        if (p == end || shift > 21) return false;
        b = *p++;
        n |= static_cast<std::uint32_t>(b & 0x7Fu) << shift;
        shift += 7;
    } while (b & 0x80u);
    return n <= kMaxTextBytes && static_cast<std::size_t>(end - p) >= n;
}

// Where the values of one kind word lie: the texts' places (each after a run of fixed-size
// values) and the fixed bytes after the last text. Commands of one kind mostly share their kind
// word, so the layouts of the words met are kept in a small table and the values of a command
// are passed over run by run, without looking at each attribute's kind.
struct AttrLayout {
    static constexpr int kFields = 15; // the 2-bit fields of a word without the continuation mark
    std::uint32_t word;
    std::uint8_t texts = 0;
    std::uint8_t tail = 0;             // fixed bytes after the last text
    std::uint8_t before[kFields] = {}; // fixed bytes in front of each text, after the one before

    // The layout of a word that is not continued.
    static AttrLayout of(std::uint32_t word) {
        AttrLayout l{word};
        unsigned run = 0;
        for (std::uint32_t fields = word; fields != 0; fields >>= 2) {
            switch (fields & 3u) {
            case Attr::ATTR_INT:
                run += 4;
                break;
            case Attr::ATTR_GUID:
                run += 16;
                break;
            case Attr::ATTR_STRING:
                l.before[l.texts++] = static_cast<std::uint8_t>(run);
                run = 0;
                break;
            default:
                break;
            }
        }
        l.tail = static_cast<std::uint8_t>(run);
        return l;
    }

    // Moves p past the values when they all lie before end and are well formed; false (p
    // unchanged) otherwise.
    bool skip(const std::uint8_t*& p, const std::uint8_t* end) const {
        const std::uint8_t* q = p;
        for (int t = 0; t < texts; ++t) {
            if (static_cast<std::size_t>(end - q) <= before[t]) return false;
            q += before[t];
            std::uint32_t n = *q;
            if (n < 0x80 && static_cast<std::size_t>(end - q) > n) { // a length of one byte
                q += 1 + n;
                continue;
            }
            if (!storedTextLength(q, end, n)) return false;
            q += n;
        }
        if (static_cast<std::size_t>(end - q) < tail) return false;
        p = q + tail;
        return true;
    }
};

// The layouts of the kind words met, one slot for each hash of a word; a word found in another's
// slot replaces it.
class AttrLayouts {
public:
    const AttrLayout& of(std::uint32_t word) {
        AttrLayout& slot = slots_[(word * 0x9E3779B1u) >> (32 - kBits)];
        if (slot.word != word) slot = AttrLayout::of(word);
        return slot;
    }

private:
    static constexpr int kBits = 8;
    // A continued word is never looked up, so it marks an empty slot.
    static constexpr AttrLayout kEmpty{kContinued};
    std::array<AttrLayout, 1u << kBits> slots_ = [] {
        std::array<AttrLayout, 1u << kBits> a;
        a.fill(kEmpty);
        return a;
    }();
};

// Where a script's attributes and texts gather while it is read, before they are copied once
// into storage of their exact size, and the layouts of the kind words met. One per thread,
// reused by every script.
struct Scratch {
    std::vector<std::uint8_t> tags;
    std::vector<std::uint32_t> values;
    std::vector<std::uint8_t> blob;
    AttrLayouts layouts;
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

std::uint32_t blobOffset(const std::vector<std::uint8_t>& blob, std::size_t adding) {
    if (blob.size() + adding + 5 > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a script's texts exceed 4 GB");
    return static_cast<std::uint32_t>(blob.size());
}

// Appends a text as files store it (its byte count, 7 bits a byte, then its bytes); returns
// where it begins.
std::uint32_t appendText(std::vector<std::uint8_t>& blob, std::string_view s) {
    // A text taken from the block itself would move while it grows.
    if (!s.empty() && reinterpret_cast<const std::uint8_t*>(s.data()) >= blob.data() &&
        reinterpret_cast<const std::uint8_t*>(s.data()) < blob.data() + blob.size())
        return appendText(blob, std::string(s));
    const std::uint32_t at = blobOffset(blob, s.size());
    auto n = static_cast<std::uint32_t>(s.size());
    for (; n >= 0x80; n >>= 7)
        blob.push_back(static_cast<std::uint8_t>(n | 0x80));
    blob.push_back(static_cast<std::uint8_t>(n));
    blob.insert(blob.end(), s.begin(), s.end());
    return at;
}

std::uint32_t appendGuid(std::vector<std::uint8_t>& blob, const Guid& g) {
    const std::uint32_t at = blobOffset(blob, 16);
    blob.insert(blob.end(), g.bytes.begin(), g.bytes.end());
    return at;
}

// The kind words of one command in a viewed file, which were checked when it was read.
struct StoredKinds {
    std::uint32_t words[kMaxKindWords];
    int count = 0;
    const std::uint8_t* values; // the first value, after the words

    explicit StoredKinds(const std::uint8_t* p) {
        std::uint32_t w;
        do {
            std::memcpy(&w, p, 4);
            p += 4;
            words[count++] = w;
        } while ((w >> 30) != 0 && count < kMaxKindWords);
        values = p;
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (int w = 0; w < count; ++w) {
            const std::uint32_t fields = words[w] & (kContinued - 1);
            n += fieldCount((fields | (fields >> 1)) & 0x15555555u);
        }
        return n;
    }
    // Calls f(kind) for each attribute in order until it returns false.
    template <class F> void forEach(F f) const {
        for (int w = count - 1; w >= 0; --w)
            for (std::uint32_t fields = words[w] & (kContinued - 1); fields != 0; fields >>= 2)
                if ((fields & 3u) != 0 && !f(fields & 3u)) return;
    }
};

// Past a stored value of that kind.
const std::uint8_t* skipValue(std::uint32_t kind, const std::uint8_t* p) {
    if (kind == Attr::ATTR_INT) return p + 4;
    if (kind == Attr::ATTR_GUID) return p + 16;
    const std::uint32_t n = readCheckedTextLength(p);
    return p + n;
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
        writer.WriteInt32(static_cast<std::int32_t>(value_));
        break;
    case ATTR_GUID:
        writer.WriteBytes(bytes_, 16);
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
    detach();
    heads_.push_back(Head{type, indent, static_cast<std::uint32_t>(values_.size())});
    return back();
}

void CommandList::clear() {
    heads_.clear();
    tags_.clear();
    values_.clear();
    blob_.clear();
    file_.reset();
}

void CommandList::insertAttr(std::uint32_t i, std::uint8_t tag, std::uint32_t value) {
    detach();
    if (values_.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a script holds too many attributes");
    const std::uint32_t at = attrEnd(i);
    tags_.insert(tags_.begin() + at, tag);
    try {
        values_.insert(values_.begin() + at, value);
    } catch (...) {
        tags_.erase(tags_.begin() + at);
        throw;
    }
    for (std::size_t j = i + 1; j < heads_.size(); ++j)
        ++heads_[j].firstAttr;
}

// What code adds always goes into the script's own bytes: the file stays as it was loaded.
void CommandList::pushText(std::uint32_t i, std::string_view s) {
    if (s.size() > kMaxTextBytes) throw std::length_error("a script text of 1 GB or more");
    const SharedBytes keep = file_; // s may be a view into the file that detach() lets go
    detach();
    insertAttr(i, Attr::ATTR_STRING, appendText(blob_, s));
}

void CommandList::pushGuid(std::uint32_t i, const Guid& g) {
    detach();
    insertAttr(i, Attr::ATTR_GUID, appendGuid(blob_, g));
}

// ---- Attributes viewed in the file ----

Attr CommandList::storedAttr(std::uint32_t kind, const std::uint8_t* p) {
    if (kind != Attr::ATTR_INT) return Attr(static_cast<std::uint8_t>(kind), 0, p);
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return Attr(Attr::ATTR_INT, v, nullptr);
}

std::size_t CommandList::fileAttrCount(std::uint32_t i) const {
    const std::uint32_t at = heads_[i].firstAttr;
    return at == kNoAttrs ? 0 : StoredKinds(file_->data() + at).size();
}

Attr CommandList::fileAttr(std::uint32_t i, std::size_t k) const {
    const std::uint32_t at = heads_[i].firstAttr;
    if (at == kNoAttrs) return Attr();
    const StoredKinds kinds(file_->data() + at);
    const std::uint8_t* p = kinds.values;
    std::size_t j = 0;
    Attr out;
    kinds.forEach([&](std::uint32_t kind) {
        if (j++ == k) {
            out = storedAttr(kind, p);
            return false;
        }
        p = skipValue(kind, p);
        return true;
    });
    return out;
}

void CommandList::detach() {
    if (!file_) return;
    std::vector<std::uint8_t> tags, blob;
    std::vector<std::uint32_t> values;
    std::vector<std::uint32_t> firsts(heads_.size());
    for (std::size_t i = 0; i < heads_.size(); ++i) {
        firsts[i] = static_cast<std::uint32_t>(values.size());
        if (heads_[i].firstAttr == kNoAttrs) continue;
        const StoredKinds kinds(file_->data() + heads_[i].firstAttr);
        const std::uint8_t* p = kinds.values;
        kinds.forEach([&](std::uint32_t kind) {
            const Attr a = storedAttr(kind, p);
            p = skipValue(kind, p);
            tags.push_back(static_cast<std::uint8_t>(kind));
            values.push_back(kind == Attr::ATTR_INT    ? a.value_
                             : kind == Attr::ATTR_GUID ? appendGuid(blob, a.GetGuid())
                                                       : appendText(blob, a.stringView()));
            return true;
        });
    }
    // Nothing changes until every copy is made.
    for (std::size_t i = 0; i < heads_.size(); ++i)
        heads_[i].firstAttr = firsts[i];
    tags_ = std::move(tags);
    values_ = std::move(values);
    blob_ = std::move(blob);
    file_.reset();
}

// ---- Writing ----

void CommandList::saveCommand(std::uint32_t i, BinaryWriter& writer) const {
    const Head& head = heads_[i];
    writer.WriteInt32(static_cast<std::int32_t>(head.type));
    writer.WriteInt32(head.indent);
    // Kinds from the last attribute to the first: fourteen fill the first word, fifteen each
    // word after it; every word but the last carries the continuation mark.
    auto write = [&writer](std::size_t count, auto attrAtK) {
        std::uint32_t word = 0, packed = 0;
        for (std::size_t k = count; k-- > 0; ++packed) {
            if (packed % Script::MAX_ATTR_PER_UNIT == Script::MAX_ATTR_PER_UNIT - 1) {
                writer.WriteUInt32(word | kContinued);
                word = 0;
            }
            word = word * 4 + attrAtK(k).type();
        }
        writer.WriteUInt32(word);
        for (std::size_t k = 0; k < count; ++k)
            attrAtK(k).save(writer);
    };
    if (!file_) {
        const std::uint32_t b = attrBegin(i);
        write(attrEnd(i) - b, [&](std::size_t k) { return attrAt(b + static_cast<std::uint32_t>(k)); });
        return;
    }
    // A stored command has at most MAX_ATTR attributes.
    Attr attrs[Script::MAX_ATTR];
    std::size_t count = 0;
    if (head.firstAttr != kNoAttrs) {
        const StoredKinds kinds(file_->data() + head.firstAttr);
        const std::uint8_t* p = kinds.values;
        kinds.forEach([&](std::uint32_t kind) {
            if (count == std::size(attrs)) return false;
            attrs[count++] = storedAttr(kind, p);
            p = skipValue(kind, p);
            return true;
        });
    }
    write(count, [&](std::size_t k) { return attrs[k]; });
}

// ---- Reading ----

// Reads the commands of one script into a list (emptied first). The heads go straight into
// it. When the reader's bytes lie in a kept file, the attributes are only checked and the
// heads note where they lie; else they gather in the thread's scratch, copied into the list
// by finish(). The indents are recomputed as the commands come in.
class CommandList::Loader {
public:
    Loader(CommandList& list, BinaryReader& reader)
        : list_(list), r_(reader), tags_(scratch().tags), values_(scratch().values), blob_(scratch().blob),
          layouts_(scratch().layouts),
          addShopInnBranches_(reader.romVersion() < RomVersion::SCRIPT_SHOP_INN_BRANCHES_FROM),
          start_(reader.position()) {
        list_.clear();
        tags_.clear();
        values_.clear();
        blob_.clear();
        // Only bytes in the file's own buffer are viewed, at places a head's 4 bytes hold; a
        // dictionary may replace texts, which are then copied.
        const SharedBytes* file = reader.sharedFile();
        if (file && *file && BinaryReaderWrapper::dictType == BinaryReaderWrapper::DictionaryType::NOT_USE) {
            const auto begin = reinterpret_cast<std::uintptr_t>((*file)->data());
            const auto here = reinterpret_cast<std::uintptr_t>(reader.data().data());
            const std::size_t size = (*file)->size();
            if (here >= begin && here - begin <= size && reader.data().size() <= size - (here - begin) &&
                size < kNoAttrs) {
                file_ = file;
                viewBase_ = static_cast<std::size_t>(here - begin);
            }
        }
    }

    // Reads count commands (fewer when the data ends early or is wrong, which then throws).
    void read(std::int32_t count) {
        // Every command takes at least its kind, indent and one kind word.
        list_.heads_.reserve(r_.countBound(count, 12));
        try {
            // An all-zero command is its kind, indent and one kind word.
            for (std::int32_t i = 0; i < count && r_.entryStored(count - i, 12);) {
                // The usual commands of a kept file all at once, then one of any other form.
                if (file_) {
                    const std::int32_t viewed = viewCommands(count - i);
                    i += viewed;
                    if (viewed > 0) continue;
                }
                readCommand();
                ++i;
            }
        } catch (const NotStored&) {
            // A command runs into the zeros after a cut chunk, which the file does not hold:
            // the script is read again with attributes of its own.
            r_.setPosition(start_);
            list_.heads_.clear();
            file_ = nullptr;
            level_ = 0;
            committedAttrs_ = committedBlob_ = 0;
            read(count);
            return;
        } catch (...) {
            finish();
            throw;
        }
        finish();
    }

private:
    struct NotStored {};

    // Reads one command; nothing of it is kept unless it is read whole.
    void readCommand() {
        const auto type = static_cast<FuncType>(r_.ReadInt32());
        const std::int32_t stored = r_.ReadInt32();
        std::uint32_t first;
        if (file_) {
            first = static_cast<std::uint32_t>(viewBase_ + r_.position());
            readAttributes();
            if (r_.position() > r_.data().size()) throw NotStored{};
        } else {
            first = static_cast<std::uint32_t>(values_.size());
            readAttributes();
        }
        placeRead(type, stored, first);
        committedAttrs_ = values_.size();
        committedBlob_ = blob_.size();
    }

    // Up to left of the usual commands of a kept file, read straight from its bytes: one kind
    // word each, and every value stored and well formed. Stops, with nothing of it read, at a
    // command of any other form, which readCommand then reads (and finds what is wrong with it).
    // Returns how many were read.
    std::int32_t viewCommands(std::int32_t left) {
        const std::span<const std::uint8_t> bytes = r_.data();
        if (r_.position() > bytes.size()) return 0;
        const std::uint8_t* const base = bytes.data();
        const std::uint8_t* const end = base + bytes.size();
        const std::uint8_t* p = base + r_.position();
        std::int32_t n = 0;
        for (; n < left && end - p >= 12; ++n) {
            std::int32_t type, stored;
            std::uint32_t word;
            std::memcpy(&type, p, 4);
            std::memcpy(&stored, p + 4, 4);
            std::memcpy(&word, p + 8, 4);
            if ((word >> 30) != 0) break;
            const std::uint8_t* next = p + 12;
            if (!layouts_.of(word).skip(next, end)) break;
            placeRead(static_cast<FuncType>(type), stored,
                      static_cast<std::uint32_t>(viewBase_ + (p - base) + 8));
            p = next;
        }
        r_.setPosition(static_cast<std::size_t>(p - base));
        return n;
    }

    // Places a command read whole, with the branches an old file's shop and inn commands lack.
    void placeRead(FuncType type, std::int32_t stored, std::uint32_t first) {
        place(type, stored, first, false);
        if (addShopInnBranches_ && (type == FuncType::SHOP || type == FuncType::INN)) {
            const std::uint32_t none = file_ ? kNoAttrs : static_cast<std::uint32_t>(values_.size());
            place(FuncType::ELSE, 0, none, true);
            place(FuncType::ENDIF, 0, none, true);
        }
    }

    // Moves the attributes and copied texts of the whole commands into the list, at their
    // exact size, or lets the list keep the file it views.
    void finish() {
        if (file_) {
            if (!list_.heads_.empty()) list_.file_ = *file_;
            return;
        }
        const auto attrs = static_cast<std::ptrdiff_t>(committedAttrs_);
        list_.tags_.assign(tags_.begin(), tags_.begin() + attrs);
        list_.values_.assign(values_.begin(), values_.begin() + attrs);
        list_.blob_.assign(blob_.begin(), blob_.begin() + static_cast<std::ptrdiff_t>(committedBlob_));
        // An unusually large script does not leave its scratch behind.
        constexpr std::size_t kKeptScratchBytes = 1 << 20;
        if (blob_.capacity() > kKeptScratchBytes) std::vector<std::uint8_t>().swap(blob_);
        if (values_.capacity() * sizeof(std::uint32_t) > kKeptScratchBytes) {
            std::vector<std::uint32_t>().swap(values_);
            std::vector<std::uint8_t>().swap(tags_);
        }
    }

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
        if (file_) { // checked and passed over
            if (skipStored(words, wordCount)) return;
            for (int w = wordCount - 1; w >= 0; --w)
                for (std::uint32_t fields = words[w] & (kContinued - 1); fields != 0; fields >>= 2)
                    if ((fields & 3u) != 0) skipValue(fields & 3u);
            return;
        }
        const std::size_t base = values_.size();
        tags_.resize(base + tagCount);
        values_.resize(base + tagCount);
        std::uint8_t* tag = tags_.data() + base;
        std::uint32_t* value = values_.data() + base;
        for (int w = wordCount - 1; w >= 0; --w) {
            for (std::uint32_t fields = words[w] & (kContinued - 1); fields != 0; fields >>= 2) {
                const std::uint32_t kind = fields & 3u;
                if (kind == 0) continue;
                *tag++ = static_cast<std::uint8_t>(kind);
                *value++ = readValue(kind);
            }
        }
    }

    // Passes over the values when they all lie in stored bytes and are well formed; false
    // (nothing read) otherwise, for the reader to find out what is wrong.
    bool skipStored(const std::uint32_t* words, int wordCount) {
        const std::uint8_t* const begin = r_.data().data() + r_.position();
        const std::uint8_t* const end = r_.data().data() + r_.data().size();
        if (r_.position() > r_.data().size()) return false;
        const std::uint8_t* p = begin;
        for (int w = wordCount - 1; w >= 0; --w) {
            for (std::uint32_t fields = words[w] & (kContinued - 1); fields != 0; fields >>= 2) {
                const std::uint32_t kind = fields & 3u;
                if (kind == 0) continue;
                if (kind == Attr::ATTR_INT || kind == Attr::ATTR_GUID) {
                    const std::size_t n = kind == Attr::ATTR_INT ? 4 : 16;
                    if (static_cast<std::size_t>(end - p) < n) return false;
                    p += n;
                    continue;
                }
                std::uint32_t n;
                if (!storedTextLength(p, end, n)) return false;
                p += n;
            }
        }
        r_.setPosition(r_.position() + static_cast<std::size_t>(p - begin));
        return true;
    }

    void skipValue(std::uint32_t kind) {
        if (kind == Attr::ATTR_INT) {
            r_.ReadInt32();
        } else if (kind == Attr::ATTR_GUID) {
            // A GUID cut short reads as the empty one, which the file does not hold.
            if (r_.realRemaining() < 16) throw NotStored{};
            r_.readSpan(16);
        } else {
            readStoredText();
        }
    }

    std::uint32_t readValue(std::uint32_t kind) {
        switch (kind) {
        case Attr::ATTR_INT:
            return static_cast<std::uint32_t>(r_.ReadInt32());
        case Attr::ATTR_GUID: // one cut short by the end of its chunk reads as the empty GUID
            return appendGuid(blob_, r_.ReadGuid());
        default:
            if (BinaryReaderWrapper::dictType != BinaryReaderWrapper::DictionaryType::NOT_USE) {
                // A dictionary may replace the text: the reader's own ReadString applies it.
                std::string s = r_.ReadString();
                if (s.size() > kMaxTextBytes) throw FormatError("A script text of 1 GB or more.");
                return appendText(blob_, s);
            }
            return appendText(blob_, readStoredText());
        }
    }

    // A stored string's bytes, as a view into the reader's.
    std::string_view readStoredText() {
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
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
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
        Platform::Log::repeatable(Platform::LogLevel::Warning, "Wrong line",
                                  "Wrong line : " + BinaryReaderWrapper::currentEventName + " / " +
                                      std::to_string(list_.heads_.size()) + " " +
                                      CommandValues::funcTypeName(type));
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
    std::vector<std::uint8_t>& tags_;
    std::vector<std::uint32_t>& values_;
    std::vector<std::uint8_t>& blob_;
    AttrLayouts& layouts_;
    const bool addShopInnBranches_;
    const std::size_t start_;
    // The kept file the attributes are viewed in, and where the reader's bytes begin in it.
    const SharedBytes* file_ = nullptr;
    std::size_t viewBase_ = 0;
    std::int32_t level_ = 0;
    std::size_t committedAttrs_ = 0;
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
    loader.read(count);
    ignoreHeight = reader.ReadBoolean();
    expandArea = reader.ReadBoolean();
}

} // namespace Morva::Common::Rom
