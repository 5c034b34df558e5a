#pragma once
// An event script: the command list of one event page or common event, with the trigger that
// starts it and two flags. Sections: the attribute view, the command kinds and value lists, the
// command view, the command list, the record.
//
// Commands are stored compactly, because a game holds tens of thousands of them: a script keeps
// one array of command heads (kind, indent, first attribute), one flat array of attribute tags
// (one byte each) and one of 4-byte attribute values (an int, or the place of a GUID or text).
// A script loaded from a file that is kept (shared with the other records of the file) stores
// no attributes at all: each head holds where the command's attributes lie in the file, and
// they are read from there when asked for. The first change to its attributes or commands
// copies them into the arrays of the script's own (a script read without a kept file, or
// under a dictionary, has them there from the start). script.commands[i] gives a view of command i (Script::Command) with the
// fields `type`, `indent` and `attrList`; like an iterator, a view is valid until commands are
// added to or removed from its script, and an attribute view until any attribute is added.
//
// Stored form: the record header, int32 trigger, int32 command count, the commands (int32
// kind, int32 indent, the attribute kind words, the attribute values), bool ignoreHeight, bool
// expandArea. Kind words pack 2-bit tags (1 int, 2 GUID, 3 text) fifteen to a uint32, bit 30
// marking that another word follows; the first word holds the kinds of the last attributes.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/IndexIterator.h"
#include "data/RomItem.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Morva::Common::Rom {

class Script;

namespace ScriptCommands {

// The byte count in front of a stored text (7 bits a byte, lowest first), read from bytes the
// loader has already checked; p is left on the text's first byte.
inline std::uint32_t readCheckedTextLength(const std::uint8_t*& p) {
    std::uint32_t n = 0;
    int shift = 0;
    std::uint8_t b;
    do {
        b = *p++;
        n |= static_cast<std::uint32_t>(b & 0x7Fu) << shift;
        shift += 7;
    } while (b & 0x80u);
    return n;
}

// ---- Attributes ----

// A view of one attribute of a command; a default one stands for a missing attribute.
class Attr {
public:
    static constexpr std::uint8_t ATTR_INT = 1;
    static constexpr std::uint8_t ATTR_GUID = 2;
    static constexpr std::uint8_t ATTR_STRING = 3;
    static constexpr int ATTRTYPE_LENGTH = 2;

    Attr() = default;

    // The kind tag; 0 for a missing attribute.
    std::uint8_t type() const { return static_cast<std::uint8_t>(tag_ & 3u); }
    // The value when the attribute is of that kind; 0, "" or the empty GUID otherwise.
    std::int32_t GetInt() const { return type() == ATTR_INT ? static_cast<std::int32_t>(value_) : 0; }
    std::string GetString() const { return std::string(stringView()); }
    Guid GetGuid() const { return type() == ATTR_GUID ? Guid::fromBytes(bytes_) : Guid{}; }
    // The text without a copy (into the script's own bytes or the file it was loaded from);
    // "" for other kinds.
    std::string_view stringView() const {
        if (type() != ATTR_STRING) return {};
        // A text is stored as in files: its byte count, then its bytes.
        const std::uint8_t* p = bytes_;
        const std::uint32_t n = readCheckedTextLength(p);
        return {reinterpret_cast<const char*>(p), n};
    }
    // The value as stored (int32, 16 GUID bytes, or a string); nothing for a missing attribute.
    void save(BinaryWriter& writer) const;

private:
    friend class CommandList;
    Attr(std::uint8_t tag, std::uint32_t value, const std::uint8_t* bytes)
        : tag_(tag), value_(value), bytes_(bytes) {}

    std::uint8_t tag_ = 0;
    std::uint32_t value_ = 0;
    const std::uint8_t* bytes_ = nullptr; // a GUID's or text's stored bytes
};

class CommandList;

// The attributes of one command, in order.
class AttrList {
public:
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Attribute k; a missing attribute (kind 0, every value empty) past the end.
    Attr operator[](std::size_t k) const;

    using iterator = IndexIterator<const AttrList, Attr>;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    template <bool> friend class BasicCommand;
    AttrList(const CommandList* list, std::uint32_t index) : list_(list), index_(index) {}
    const CommandList* list_;
    std::uint32_t index_;
};

// ---- Command kinds and the value lists of attributes ----

struct CommandValues {
    enum class FuncType : std::int32_t {
        IF = 0,
        LOOP = 1,
        LABEL = 2,
        JUMP = 3,
        BREAK = 4,
        EXEC = 5,
        PAUSE = 6,
        RESUME = 7,
        END = 8,
        WAIT = 9,
        ROTATE = 10,
        WALK = 11,
        WALKSPEED = 12,
        PRIORITY = 13,
        GRAPHIC = 14,
        MOVE = 15,
        PLROTATE = 16,
        PLWALK = 17,
        SW_PLLOCK = 18,
        _UNLOCK = 19,
        PLMOVE = 20,
        PLAYBGM = 21,
        PLAYSE = 22,
        SPHIDE = 23,
        SPMOVE = 24,
        SPPICTURE = 25,
        SPTEXT = 26,
        EFFECT = 27,
        SCREEN = 28,
        MESSAGE = 29,
        CHOICES = 30,
        VARIABLE = 31,
        SWITCH = 32,
        ITEM = 33,
        MONEY = 34,
        STATUS = 35,
        BATTLE = 36,
        SHOP = 37,
        INN = 38,
        SAVE = 39,
        EXIT = 40,
        FIELD = 41,
        PARTY = 42,
        DIALOGUE = 43,
        TELOP = 44,
        EMOTE = 45,
        IFSWITCH = 46,
        IFVARIABLE = 47,
        IFITEM = 48,
        IFMONEY = 49,
        IFPARTY = 50,
        PLHIDE = 51,
        EVHIDE = 52,
        CAMERA = 53,
        PLPRIORITY = 54,
        CHG_EXP = 55,
        CHG_SKILL = 56,
        CHG_STTAILM = 57,
        CHG_HPMP = 58,
        FULLRECOV = 59,
        SCREEN_FADE = 60,
        SCREEN_COLOR = 61,
        SCREEN_SHAKE = 62,
        SCREEN_FLASH = 63,
        PLAYJINGLE = 64,
        BOSSBATTLE = 65,
        SW_ENCOUNTING = 66,
        SW_SAVE = 67,
        SW_MENU = 68,
        PLGRAPHIC = 69,
        HLVARIABLE = 70,
        ELSE = 71,
        ENDIF = 72,
        ENDLOOP = 73,
        BRANCH = 74,
        BLANK = 75,
        STOPSE = 76,
        SW_CAMLOCK = 77,
        SW_DASH = 78,
        PLWALKSPEED = 79,
        SCRIPT_CS = 80,
        DEBUGFUNC = 81,
        CHANGE_HERO_NAME = 82,
        STRING_VARIABLE = 83,
        IF_STRING_VARIABLE = 84,
        CHANGE_STRING_VARIABLE = 85,
        ROUTE_MOVE = 86,
        IF_INVENTORY_EMPTY = 87,
        ITEM_THROW_OUT = 88,
        WALK_IN_ROWS = 89,
        WALK_IN_ROWS_ORDER = 90,
        CHANGE_GAMEOVER_ACTION = 91,
    };
    // The kind's name ("MESSAGE"); the number in decimal for a kind outside the list.
    static std::string funcTypeName(FuncType type);

    enum class PosType : std::int32_t { NO_MOVE = 0, CONSTANT = 1, VARIABLE = 2 };
    enum class WaitUnitType : std::int32_t { FRAMES = 0, SECONDS = 1 };
    enum class MoveType : std::int32_t {
        UP = 0,
        DOWN = 1,
        LEFT = 2,
        RIGHT = 3,
        RANDOM = 4,
        FOLLOW = 5,
        ESCAPE = 6,
        SPIN = 7
    };
    enum class IfSourceType : std::int32_t {
        SWITCH = 0,
        VARIABLE = 1,
        MONEY = 2,
        ITEM = 3,
        HERO = 4,
        HERO_STATUS = 5
    };
    enum class IfSourceType2 : std::int32_t { CONSTANT = 0, VARIABLE = 1 };
    enum class IfHeroSourceType : std::int32_t {
        STATUS_AILMENTS = 0,
        LEVEL = 1,
        HITPOINT = 2,
        MAGICPOINT = 3,
        ATTACKPOWER = 4,
        Defense = 5,
        POWER = 6,
        VITALITY = 7,
        MAGIC = 8,
        SPEED = 9,
        EQUIPMENT_WEIGHT = 10
    };
    enum class IfHeroAilmentType : std::int32_t { POISON = 0, DOWN = 1 };
    enum class ConditionType : std::int32_t {
        EQUAL = 0,
        NOT_EQUAL = 1,
        EQUAL_GREATER = 2,
        EQUAL_LOWER = 3,
        GREATER = 4,
        LOWER = 5
    };
    enum class EffectTarget : std::int32_t { THIS_EVENT = 0, HERO = 1, SCREEN = 2, SPRITE = 3 };
    enum class ScreenEffectType : std::int32_t { FADE_IN = 0, FADE_OUT = 1, COLOR_CHANGE = 2, SHAKE = 3 };
    enum class VarDestType : std::int32_t { VARIABLE = 0, VARIABLE_REF = 1 };
    enum class VarSourceType : std::int32_t {
        CONSTANT = 0,
        RANDOM = 1,
        VARIABLE = 2,
        VARIABLE_REF = 3,
        MONEY = 4,
        ITEM = 5,
        HERO_STATUS = 6,
        RTC = 7,
        PLAYTIME = 8,
        MAPSIZE_X = 9,
        MAPSIZE_Y = 10,
        MAP_WEATHER = 11,
        KEY_INPUT = 12,
        CAMERA = 13,
        POS_EVENT_X = 14,
        POS_EVENT_Y = 15,
        POS_EVENT_HEIGHT = 16,
        POS_PLAYER_X = 17,
        POS_PLAYER_Y = 18,
        POS_PLAYER_HEIGHT = 19,
        POS_EVENT_DIR = 20,
        POS_PLAYER_DIR = 21
    };
    enum class VarTimeSourceType : std::int32_t {
        YEAR = 0,
        MONTH = 1,
        DAY = 2,
        WEEKDAY = 3,
        HOUR = 4,
        MINUTE = 5,
        SECOND = 6
    };
    enum class VarHeroSourceType : std::int32_t {
        LEVEL = 0,
        HITPOINT = 1,
        MAGICPOINT = 2,
        MAXHITPOINT = 3,
        MAXMAGICPOINT = 4,
        ATTACKPOWER = 5,
        DEFENSE = 6,
        DEXTERITY = 7,
        EVASION = 8,
        SPEED = 9,
        EXP = 10,
        MAGICPOWER = 11
    };
    enum class OperatorType : std::int32_t {
        ASSIGNMENT = 0,
        ADDING = 1,
        SUBTRACTION = 2,
        MULTIPLICATION = 3,
        DIVISION = 4,
        RANDOM = 5,
        SURPLUS = 6
    };

    // Block structure: openers deepen the commands after them; ELSE and BRANCH stand at their
    // opener's level and open the next part; ENDIF and ENDLOOP stand at it and end the block.
    static bool isIfType(FuncType t);
    static bool isScopedType(FuncType t, bool includeBranch);
    static bool isScopeEndedType(FuncType t, bool includeBranch);
};

// ---- Commands ----

// A view of one command of a script: its fields are references into the script's storage.
// Script::Command is the view that can change the command, Script::ConstCommand the read-only one.
template <bool Const> class BasicCommand : public CommandValues {
    template <class T> using Ref = std::conditional_t<Const, const T&, T&>;
    using List = std::conditional_t<Const, const CommandList, CommandList>;

public:
    Ref<FuncType> type;
    Ref<std::int32_t> indent;
    AttrList attrList;

    // Appends an int attribute (an unsigned value keeps its 32 bits), a text (a null text
    // becomes ""), or a GUID. A text of 2^30 bytes or more is a programming error
    // (std::length_error).
    void pushAttr(std::int32_t v) requires(!Const);
    void pushAttr(std::uint32_t v) requires(!Const) { pushAttr(static_cast<std::int32_t>(v)); }
    void pushAttr(std::string_view s) requires(!Const);
    void pushAttr(const char* s) requires(!Const) { pushAttr(std::string_view(s ? s : "")); }
    void pushAttr(const Guid& g) requires(!Const);

    bool isIfType() const { return CommandValues::isIfType(type); }
    bool isScopedType(bool includeBranch) const { return CommandValues::isScopedType(type, includeBranch); }
    bool isScopeEndedType(bool includeBranch) const {
        return CommandValues::isScopeEndedType(type, includeBranch);
    }

    // Writes the command in its stored form: kind, indent, kind words, values.
    void save(BinaryWriter& writer) const;

    operator BasicCommand<true>() const { return BasicCommand<true>(*list_, index_); }

private:
    friend class CommandList;
    template <bool> friend class BasicCommand;
    BasicCommand(List& list, std::uint32_t index);

    List* list_;
    std::uint32_t index_;
};

using Command = BasicCommand<false>;
using ConstCommand = BasicCommand<true>;

// ---- The command list of a script ----

class CommandList {
public:
    using FuncType = CommandValues::FuncType;

    std::size_t size() const { return heads_.size(); }
    bool empty() const { return heads_.empty(); }
    Command operator[](std::size_t i) { return Command(*this, static_cast<std::uint32_t>(i)); }
    ConstCommand operator[](std::size_t i) const {
        return ConstCommand(*this, static_cast<std::uint32_t>(i));
    }
    Command back() { return (*this)[size() - 1]; }
    ConstCommand back() const { return (*this)[size() - 1]; }

    // Appends a command without attributes and returns its view, to which attributes are pushed.
    Command add(FuncType type = FuncType::IF, std::int32_t indent = 0);
    void clear();

    using iterator = IndexIterator<CommandList, Command>;
    using const_iterator = IndexIterator<const CommandList, ConstCommand>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size()}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Bytes held for the commands (heads, attributes, and the texts and GUIDs the script owns,
    // not the file it views); for measurements.
    std::size_t storageBytes() const {
        return heads_.capacity() * sizeof(Head) + tags_.capacity() + values_.capacity() * sizeof(std::uint32_t) +
               blob_.capacity();
    }

private:
    friend class AttrList;
    friend class ::Morva::Common::Rom::Script;
    template <bool> friend class BasicCommand;
    class Loader;

    struct Head {
        FuncType type;
        std::int32_t indent;
        std::uint32_t firstAttr;
    };

    // In a script that views its file, the head of a command without stored attributes.
    static constexpr std::uint32_t kNoAttrs = 0xFFFFFFFFu;

    // Own attributes (no file viewed): command i's are [attrBegin, attrEnd) of the arrays.
    std::uint32_t attrBegin(std::uint32_t i) const { return heads_[i].firstAttr; }
    std::uint32_t attrEnd(std::uint32_t i) const {
        return i + 1 < heads_.size() ? heads_[i + 1].firstAttr : static_cast<std::uint32_t>(values_.size());
    }
    Attr attrAt(std::uint32_t a) const {
        const std::uint8_t tag = tags_[a];
        return Attr(tag, values_[a], tag > Attr::ATTR_INT ? blob_.data() + values_[a] : nullptr);
    }
    std::size_t attrCount(std::uint32_t i) const { return file_ ? fileAttrCount(i) : attrEnd(i) - attrBegin(i); }
    Attr attr(std::uint32_t i, std::size_t k) const {
        if (file_) return fileAttr(i, k);
        if (k >= attrEnd(i) - attrBegin(i)) return Attr();
        return attrAt(attrBegin(i) + static_cast<std::uint32_t>(k));
    }
    // Attributes read from the viewed file, where command i's stored kind words begin.
    std::size_t fileAttrCount(std::uint32_t i) const;
    Attr fileAttr(std::uint32_t i, std::size_t k) const;
    // The attribute of that kind whose stored value begins at p.
    static Attr storedAttr(std::uint32_t kind, const std::uint8_t* p);
    // Copies the attributes viewed in the file into the script's own arrays, before a change.
    void detach();
    // Adds an attribute as the last of command i.
    void insertAttr(std::uint32_t i, std::uint8_t tag, std::uint32_t value);
    void pushText(std::uint32_t i, std::string_view s);
    void pushGuid(std::uint32_t i, const Guid& g);
    void saveCommand(std::uint32_t i, BinaryWriter& writer) const;

    // A head's firstAttr is the command's first own attribute, or, while the script views its
    // file, where the command's kind words lie in it (kNoAttrs for none).
    std::vector<Head> heads_;
    // Own attributes in command order: tags apart from the values, so that each value takes
    // four bytes (an int's bits, or where a GUID's or text's bytes begin in blob_).
    std::vector<std::uint8_t> tags_;
    std::vector<std::uint32_t> values_;
    // Own GUIDs, and texts as files store them (byte count, bytes).
    std::vector<std::uint8_t> blob_;
    // The file whose bytes the attributes are read from; none once they are the script's own.
    SharedBytes file_;
};

inline std::size_t AttrList::size() const {
    return list_->attrCount(index_);
}
inline Attr AttrList::operator[](std::size_t k) const {
    return list_->attr(index_, k);
}

template <bool Const>
BasicCommand<Const>::BasicCommand(List& list, std::uint32_t index)
    : type(list.heads_[index].type), indent(list.heads_[index].indent), attrList(&list, index), list_(&list),
      index_(index) {}

template <bool Const> void BasicCommand<Const>::pushAttr(std::int32_t v) requires(!Const) {
    list_->insertAttr(index_, Attr::ATTR_INT, static_cast<std::uint32_t>(v));
}
template <bool Const> void BasicCommand<Const>::pushAttr(std::string_view s) requires(!Const) {
    list_->pushText(index_, s);
}
template <bool Const> void BasicCommand<Const>::pushAttr(const Guid& g) requires(!Const) {
    list_->pushGuid(index_, g);
}

template <bool Const> void BasicCommand<Const>::save(BinaryWriter& writer) const {
    list_->saveCommand(index_, writer);
}

} // namespace ScriptCommands

class Script : public RomItem {
public:
    static constexpr int MAX_ATTR = 250;
    static constexpr int MAX_LABEL = 100;
    static constexpr int MAX_ATTR_PER_UNIT = 15;

    enum class Trigger : std::int32_t {
        NONE = 0,
        AUTO = 1,
        TALK = 2,
        HIT = 3,
        HIT_FROM_EV = 4,
        AUTO_REPEAT = 5,
        PARALLEL = 6,
        PARALLEL_MV = 7
    };

    using Attr = ScriptCommands::Attr;
    using AttrList = ScriptCommands::AttrList;
    using Command = ScriptCommands::Command;
    using ConstCommand = ScriptCommands::ConstCommand;
    using CommandList = ScriptCommands::CommandList;

    // A new script: a fresh GUID, trigger NONE, no commands, both flags false.
    Script() = default;
    explicit Script(ForLoading tag) noexcept : RomItem(tag) {}

    void save(BinaryWriter& writer) override;
    // Reads the stored form. The indents are recomputed from the block structure (a stored
    // indent that differs is logged as a wrong line); a file older than
    // RomVersion::SCRIPT_SHOP_INN_BRANCHES_FROM gets an ELSE and an ENDIF after each SHOP and
    // INN. A command claiming more than MAX_ATTR attributes, or more kind words than those need,
    // is a FormatError; data that ends early is EndOfData. Either way the commands read whole
    // before it are kept, with recomputed indents.
    void load(BinaryReader& reader) override;

    // The field scene starts the script by touch or talk without comparing heights.
    bool ignoreHeight = false;
    // Copied to the event character's enlarged-collision flag.
    bool expandArea = false;
    Trigger trigger = Trigger::NONE;
    CommandList commands;
};

} // namespace Morva::Common::Rom
