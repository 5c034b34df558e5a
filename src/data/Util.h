#pragma once
// Constants and helpers shared across the program: directions, selection results and the
// file operations over the packaged assets.
#include "data/FileUtil.h"
#include "data/MemoryStream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Morva::Common {

class BinaryReader;
class Catalog;
struct Guid;
namespace Rom {
class GameSettings;
class Glossary;
class Item;
class Map;
class Skill;
class Script;
enum class EventMoveType : std::int32_t;
} // namespace Rom

class Util {
public:
    // Directions as bit flags.
    static constexpr int DIR_UP = 1;
    static constexpr int DIR_DOWN = 2;
    static constexpr int DIR_LEFT = 4;
    static constexpr int DIR_RIGHT = 8;
    // Directions as serial numbers.
    static constexpr int DIR_SER_UP = 0;
    static constexpr int DIR_SER_DOWN = 1;
    static constexpr int DIR_SER_LEFT = 2;
    static constexpr int DIR_SER_RIGHT = 3;
    // Selection results.
    static constexpr int RESULT_SELECTING = -1;
    static constexpr int RESULT_CANCEL = -2;

    // The one file-access object of the run.
    static inline FileUtil file;

    static MemoryStream getFileStream(std::string_view path) { return file.getFileStream(path); }
    // The first file named fileName (compared in lower case) below dir, any depth; none when
    // dir is not a packaged folder or nothing matches.
    static std::optional<std::string> searchFile(std::string_view dir, std::string_view fileName);
    // The information file of a downloaded-content folder: the preferred language's file, then
    // "dlcinfo.xml", then the other language's; none when none is packaged.
    static std::optional<std::string> getDLCInfoPath(std::string_view dir, bool jpPreferred);
    // True when the two streams differ. withSeek rewinds both first; streams of different
    // lengths differ at once, otherwise bytes are compared from the current positions.
    static bool compareBinary(MemoryStream& a, MemoryStream& b, bool withSeek);

    // True when every bit of flag is set in value; false when either is outside the unsigned
    // 32-bit range.
    template <class E>
    requires std::is_enum_v<E> ||
        (std::is_integral_v<E> && !std::is_same_v<E, bool>)static bool HasFlag(E value, E flag) {
        auto v = toUnderlying(value);
        auto f = toUnderlying(flag);
        if (!std::in_range<std::uint32_t>(v) || !std::in_range<std::uint32_t>(f)) return false;
        auto uv = static_cast<std::uint32_t>(v);
        auto uf = static_cast<std::uint32_t>(f);
        return (uv & uf) == uf;
    }

    // True for none, or for a text that holds nothing but white space (Unicode's, so the
    // ideographic space counts).
    static bool IsNullOrWhiteSpace(std::string_view s);
    static bool IsNullOrWhiteSpace(const std::optional<std::string>& s) {
        return !s || IsNullOrWhiteSpace(std::string_view(*s));
    }
    static bool IsNullOrWhiteSpace(const std::string& s) { return IsNullOrWhiteSpace(std::string_view(s)); }
    static bool IsNullOrWhiteSpace(const char* s) { return !s || IsNullOrWhiteSpace(std::string_view(s)); }

    // The opposite serial direction (up and down, left and right); -1 for anything else.
    static int getReverseDir(int dir);

    // The first map in load order, read-only maps left out, that places the event; none when
    // no map places it.
    static Rom::Map* searchEventContainsMap(const Catalog& catalog, const Guid& event);

    // The help text of a skill: its HP and MP costs in the glossary's cost format, then its
    // description, after a line break (useNewLine) or " / ".
    static std::string createSkillDescription(const Rom::Glossary& glossary, const Rom::Skill& skill,
                                              bool useNewLine);
    // The help text of an equipment item: its attack (with its attribute's name and value when it
    // has an elemental attack or an ailment chance) or its defense, " / ", its description.
    static std::string createEquipmentDescription(const Rom::GameSettings& settings, const Rom::Item& item);

    // The date line of save slot n for the save and load screens (GameDataManager.h); empty for
    // an empty slot.
    static std::string getSaveDate(int n, bool multiLine);

    // A GUID in its stored 16-byte form; the empty GUID when fewer bytes remain. (The
    // reader's own ReadGuid; kept under the name record readers call.)
    static Guid readGuid(BinaryReader& reader);

    // ---- Scripts for events that move by themselves (the field runs them in parallel) ----

    // A new script "AutoMove" (trigger PARALLEL_MV, not in the catalog): a loop of eight steps
    // of the event's move kind and two random steps, each followed by a wait for the timing.
    static std::unique_ptr<Rom::Script> createMoveScript(Rom::EventMoveType moveType, int timing,
                                                         std::span<const std::int32_t> movingLimits,
                                                         std::string_view motion);
    // Appends a ROUTE_MOVE (indent 1): int type, int 1, one int per moving limit, the motion.
    static void addMove(Rom::Script& script, int type, std::span<const std::int32_t> movingLimits,
                        std::string_view motion);
    // Appends a WAIT (indent 1) of the frames for the timing, and 0; nothing for timing 3.
    static void addWait(Rom::Script& script, int timing);

private:
    // Widened to the 64-bit integer of the same signedness, so character-sized enums compare too.
    template <class E> static auto toUnderlying(E v) {
        using U = typename std::conditional_t<std::is_enum_v<E>, std::underlying_type<E>,
                                              std::type_identity<E>>::type;
        if constexpr (std::is_signed_v<U>)
            return static_cast<long long>(v);
        else
            return static_cast<unsigned long long>(v);
    }
};

} // namespace Morva::Common
