#pragma once
// The one game-wide settings record: the start state of a new game, the names of switches and
// variables, the system window skins, icons, music and sound effects, the glossary of the user
// interface, the title screen, the cameras, export settings, screen size, inventory limit and
// default volumes. The catalog keeps the first one it loads (Catalog::getGameSettings).
//
// Sections: the name tables; the title screen; the battle camera; export settings and camera
// presets; the record itself.
//
// Stored form: the record header, then its fields in an order of their own (GameSettings.cpp);
// the title screen, cameras, battle camera and export settings are chunks. Files written
// before a field was added end early: the last fields keep their defaults, and the sound
// effect of skills and the three icons are read only when bytes remain.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/RomItem.h"
#include "data/rom/FirstPersonCameraSettings.h"
#include "data/rom/Glossary.h"
#include "data/rom/IconRef.h"
#include "data/rom/ThirdPersonCameraSettings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Morva::Common::Rom {

class GameSettings;

// ---- The name tables ----

// Texts by index 0..N-1, each one set or not (null); only the set ones are held, in index order.
template <std::size_t N> class NameArray {
    static_assert(N <= 65536, "indexes are held in 16 bits");

public:
    static constexpr std::size_t size() { return N; }
    // Null when the entry is not set or the index is outside the table.
    const std::string* operator[](std::size_t index) const {
        auto it = lowerBound(index);
        return it != entries_.end() && it->first == index ? &it->second : nullptr;
    }
    // Sets the entry; an index outside the table is ignored (false).
    bool set(std::size_t index, std::string text) {
        if (index >= N) return false;
        auto it = lowerBound(index);
        if (it != entries_.end() && it->first == index)
            it->second = std::move(text);
        else
            entries_.emplace(it, static_cast<std::uint16_t>(index), std::move(text));
        return true;
    }
    void clear() { entries_.clear(); }
    // The set entries, in index order.
    const std::vector<std::pair<std::uint16_t, std::string>>& entries() const { return entries_; }

private:
    using Entries = std::vector<std::pair<std::uint16_t, std::string>>;
    static bool before(const std::pair<std::uint16_t, std::string>& e, std::size_t index) {
        return e.first < index;
    }
    Entries::const_iterator lowerBound(std::size_t index) const {
        return std::lower_bound(entries_.begin(), entries_.end(), index, before);
    }
    Entries::iterator lowerBound(std::size_t index) {
        return std::lower_bound(entries_.begin(), entries_.end(), index, before);
    }
    Entries entries_;
};

// ---- The record ----

class GameSettings : public RomItem {
public:
    static constexpr int MAX_SWITCH = 1000;
    static constexpr int MAX_VARIABLE = 1000;
    static constexpr int MAX_STR_VARIABLE = 256;
    // The first index of the event-local switches.
    static constexpr int LOCAL_SWITCH_OFFSET = 65536;
    static constexpr int MAX_ATTRIBUTE = 11;
    static constexpr int DEFAULT_VOLUME = 50;
    // The sheet of the default escape, return and new-item icons.
    static constexpr Guid DEFAULT_ICON_SHEET = {{0xf4, 0x4e, 0xf7, 0x2d, 0x65, 0x0b, 0x23, 0x42, 0x9c, 0xe8,
                                                 0xae, 0x47, 0x1a, 0xa7, 0x6a,
                                                 0x5b}}; // 2df74ef4-0b65-4223-9ce8-ae471aa76a5b

    // Whether map visuals come from pre-built per-map scenes; set once at start-up.
    static inline bool IsDivideMapScene = false;

    enum class ControlMode : std::int8_t { DUNGEON_RPG_LIKE = 0, FPS_LIKE = 1 };
    enum class GridMode : std::int8_t { SNAP = 0, FREE = 1 };
    enum class BattleType : std::int8_t { CLASSIC = 0, MODERN = 1 };

    using Glossary = Rom::Glossary;

    struct ItemStack {
        Guid guid;
        std::int32_t num = 0;
        friend bool operator==(const ItemStack&, const ItemStack&) = default;
    };

    // ---- The title screen ----

    // Stored as a chunk without record header.
    class TitleScreen : public RomItem {
    public:
        // Bit values.
        enum class ContentAlignment : std::int16_t {
            TopLeft = 1,
            TopCenter = 2,
            TopRight = 4,
            MiddleLeft = 16,
            MiddleCenter = 32,
            MiddleRight = 64,
            BottomLeft = 256,
            BottomCenter = 512,
            BottomRight = 1024
        };
        enum class TitleAnimation : std::int8_t {
            None = 0,
            FadeIn = 1,
            PopUp = 2,
            SlideInFromTop = 3,
            SlideInFromBottom = 4,
            SlideInFromLeft = 5,
            SlideInFromRight = 6
        };
        enum class TitleMode : std::int8_t { Graphics = 0, Text = 1 };
        enum class TitleTextPosition : std::int8_t { Left = 0, Center = 1, Right = 2 };
        enum class TitleTextSize : std::int8_t { Large = 0, Middle = 1, Small = 2 };
        enum class TitleTextEffect : std::int8_t { None = 0, Shadow = 1, Outline = 2, Boild = 3, Italic = 4 };
        enum class SelectItemSortOrientation : std::int8_t {
            Vertical = 0,
            Horizontal = 1,
            DiagonalRightUp = 2,
            DiagonalRightDown = 3
        };
        enum class SelectItemTextOutline : std::int8_t { Enable = 0, Disable = 1 };
        enum class CursorAnimation : std::int8_t { Flash = 0, Blink = 1, Pan = 2 };

        // A colour as four bytes.
        struct Color {
            std::uint8_t R = 0, G = 0, B = 0, A = 0;
            friend bool operator==(const Color&, const Color&) = default;
        };

        // The built-in splash image: 24920c6f-8426-4cfa-bc8b-f79518e982d6.
        static constexpr Guid DEFAULT_SPLASH_GUID = {
            {0x6f, 0x0c, 0x92, 0x24, 0x26, 0x84, 0xfa, 0x4c, 0xbc, 0x8b, 0xf7, 0x95, 0x18, 0xe9, 0x82, 0xd6}};

        void save(BinaryWriter& w) override;
        // After its fields, splashImage becomes DEFAULT_SPLASH_GUID, or the stored one when the
        // chunk holds one more GUID.
        void load(BinaryReader& r) override;

        // "#RRGGBB" (hex, either case; anything after the seventh character ignored) as that
        // colour with alpha 255; opaque white for any other text.
        static Color convertFromOldColor(std::string_view text);
        // Writes "#RRGGBB" in upper case; alpha is not written.
        static void saveColorToString(const Color& color, BinaryWriter& w);

        // The fixed text "Velmorade".
        std::string titleText() const { return "Velmorade"; }
        // The owning record's name and subtitle; empty before the owner has read its title.
        std::string TitleMainText() const;
        std::string TitleSubText() const;

        ContentAlignment titleLogoDisplayPosition = ContentAlignment{0};
        TitleAnimation titleAnimation = TitleAnimation::None;
        TitleMode titleMode = TitleMode::Graphics;
        Guid titleGraphics;
        Color titleTextColor;
        TitleTextPosition titleTextPosition = TitleTextPosition::Left;
        TitleTextSize titleTextSize = TitleTextSize::Large;
        TitleTextEffect titleTextEffect = TitleTextEffect::None;
        Guid titleTextDisplayWindow;
        Guid titleBackgroundImage;
        Guid bgm;
        Guid bgs;
        std::string selectItemNewGameText;
        std::string selectItemContinueText;
        std::string selectItemOptionText;
        SelectItemSortOrientation selectItemSortOrientation = SelectItemSortOrientation::Vertical;
        ContentAlignment selectItemPosition = ContentAlignment{0};
        Color selectItemTextColor;
        SelectItemTextOutline selectItemTextOutline = SelectItemTextOutline::Enable;
        CursorAnimation cursorAnimation = CursorAnimation::Flash;
        Guid cursorGraphics;
        // The owning settings record, set when it reads its title chunk.
        GameSettings* gs = nullptr;
        // The splash image shown before the title.
        Guid splashImage;
    };

    // ---- The battle camera ----

    // The ten poses the 3D battle stage moves its camera between, the move lengths in frames
    // and their tweens. Stored as a chunk without record header.
    class BattleCamera : public RomItem {
    public:
        enum class TweenType : std::int8_t { LINEAR = 0, EASE_IN = 1, EASE_OUT = 2, EASE_IN_OUT = 3 };

        void save(BinaryWriter& w) override;
        // Each pose is read into the existing one.
        void load(BinaryReader& r) override;

        ThirdPersonCameraSettings start{-89, 0, 0, 100, 3.5f, 0, 0, 0};
        ThirdPersonCameraSettings normal{-19, 339, 0, 30, 7, 0, 0, 0};
        ThirdPersonCameraSettings attackStart{-19, 339, 0, 30, 7, 0, 0, 0};
        ThirdPersonCameraSettings attackEnd{-35, 339, 0, 32, 7, 0, 0, 0};
        ThirdPersonCameraSettings skillStart{-59, 284, 0, 9, 15, 0, 0, 0};
        ThirdPersonCameraSettings skillEnd{0, 180, 0, 3.5f, 21, 0, 0, 0};
        ThirdPersonCameraSettings itemStart{-59, 284, 0, 9, 15, 0, 0, 0};
        ThirdPersonCameraSettings itemEnd{0, 180, 0, 3.5f, 21, 0, 0, 0};
        ThirdPersonCameraSettings resultStart{-10, 180, 0, 3, 21, 0, 0, 1};
        ThirdPersonCameraSettings resultEnd{0, 180, 0, 3.5f, 21, 0, 0, 1};
        std::int32_t startTime = 60;
        std::int32_t attackTime = 30;
        std::int32_t skillTime = 40;
        std::int32_t itemTime = 40;
        std::int32_t resultTime = 60;
        TweenType startTween = TweenType::EASE_OUT;
        TweenType attackTween = TweenType::EASE_OUT;
        TweenType skillTween = TweenType::EASE_OUT;
        TweenType itemTween = TweenType::EASE_OUT;
        TweenType resultTween = TweenType::EASE_OUT;
    };

    // ---- Export settings and camera presets ----

    // Carried for the building tool; the runtime does not use them. Stored as a chunk of six
    // texts without record header.
    class ExportSettings : public RomItem {
    public:
        struct Host {
            std::string exportDestination;
            std::string companyName;
            std::string productName;
            std::string applicationIdentifier;
        };
        struct Windows {
            std::string exportDestination;
            std::string iconPath;
        };

        void save(BinaryWriter& w) override;
        void load(BinaryReader& r) override;

        Host host;
        Windows windows;
    };

    // A named camera pose; writable is never stored and is false after reading.
    struct CameraPreset {
        std::string name;
        bool writable = false;
        std::optional<ThirdPersonCameraSettings> tpPreset;
        std::optional<FirstPersonCameraSettings> fpPreset;
    };

    // ---- The record ----

    GameSettings();
    // The title screen points back at its owner, so a settings record is never copied.
    GameSettings(const GameSettings&) = delete;
    GameSettings& operator=(const GameSettings&) = delete;

    // Lists are appended to, except dlcList, which is read anew without repeats. A name index
    // outside its table raises FormatError (the rest of the record keeps its defaults).
    void load(BinaryReader& r) override;
    // Always writes seSkill and the three icons; writes the reserved texts empty.
    void save(BinaryWriter& w) override;
    // Empties the three name tables.
    void resetSwVarNames();

    TitleScreen title;
    BattleCamera battleCamera;
    ExportSettings exportSettings;
    std::vector<CameraPreset> tpCameraPresets;
    std::vector<CameraPreset> fpCameraPresets;
    // Used when a map has none.
    ThirdPersonCameraSettings tpCamera;
    FirstPersonCameraSettings fpCamera;
    // The hero records of the starting party, in order.
    std::vector<Guid> party;
    // Start items: stored and carried, not given to a new game.
    std::vector<ItemStack> items;
    NameArray<MAX_SWITCH> switchNames;
    NameArray<MAX_VARIABLE> variableNames;
    NameArray<MAX_STR_VARIABLE> strVariableNames;
    std::string description;
    std::string subTitle;
    // The font handed to the drawing service at start.
    std::string gameFont;
    std::int32_t money = 0;
    std::int32_t startX = 0;
    std::int32_t startY = 0;
    Guid startMap;
    Guid messageWindow;
    Guid selectedBox;
    Guid worldMapCursor;
    Guid pageIcon;
    Guid scrollIcon;
    Guid equipEffectIcon;
    Guid route;
    Guid battleBgm;
    Guid battleWinBgm;
    Guid gameoverBgm;
    Guid seBuy;
    Guid seCancel;
    Guid seDecide;
    Guid seItem;
    Guid seSelect;
    Guid seSkill;
    Guid seLevelUp;
    Guid menuWindow;
    Guid choicesWindow;
    Guid seEscape;
    Guid seDefeat;
    Guid innJingle;
    Guid seTextInput;
    Guid seTextDelete;
    // Read from a downloaded-content folder's own settings record.
    bool allowExport = false;
    std::vector<Guid> notAllowExportResources;
    // The downloaded-content packs the game uses.
    std::vector<Guid> dlcList;
    Glossary glossary;
    ControlMode controlMode = ControlMode::DUNGEON_RPG_LIKE;
    GridMode gridMode = GridMode::SNAP;
    BattleType battleType = BattleType::CLASSIC;
    Resource::IconRef escapeIcon{DEFAULT_ICON_SHEET, 6, 0};
    Resource::IconRef returnIcon{DEFAULT_ICON_SHEET, 1, 0};
    Resource::IconRef newItemIcon{DEFAULT_ICON_SHEET, 0, 0};
    bool vrEnabled = false;
    // Events present on every map.
    std::vector<Guid> commonEvents;
    std::int32_t screenWidth = 960;
    std::int32_t screenHeight = 540;
    std::int32_t inventoryMax = 999;
    std::int32_t defaultBgmVolume = DEFAULT_VOLUME;
    std::int32_t defaultSeVolume = DEFAULT_VOLUME;
    // The font is made by the older system-font method.
    bool gameFontUseOldMethod = false;
};

} // namespace Morva::Common::Rom
