#pragma once
// The player's options: music volume, sound-effect volume, message speed, cursor memory, and a
// row that restores the defaults. LEFT and RIGHT (or the arrows and the value areas by touch)
// edit the highlighted value; a volume change is heard at once. The edited values are written
// to the game's options only by Apply (the owner applies on close) and by RestoreDefaults, which
// writes the defaults at once. Values read from the options are held to their ranges for editing,
// so a stored value out of range is never written back unless applied. Main thread only.
//
// result: -1 nothing, -2 closed (cancel, or decide on the close box), 4 restore defaults chosen,
// 0 to 3 decide on an option row.
#include "ui/PagedSelectWindow.h"

#include <array>
#include <string>
#include <vector>

namespace Morva::Common::GameData {
class SystemData;
}

namespace Morva::Engine {

class ConfigWindow : public PagedSelectWindow {
public:
    static constexpr int RESTORE_INDEX = 4;
    // The rows that hold a value, and their count with the restore row.
    static constexpr int SETTING_COUNT = 4;
    static constexpr int ROW_COUNT = 5;

    // Loads the arrow images; LEFT and RIGHT edit values instead of turning pages.
    ConfigWindow();

    // The labels and texts, the values from the game's options, five rows of eight places with
    // a close box, then the framework's show.
    void Show() override;
    // The labels from the glossary and fresh values.
    void CreateMenu();
    // settings := the game's options, each held to 0..its maximum; the maxima (100, 100, 3, 1).
    void Reset();
    // Writes the four values to the game's options. Nothing without a game.
    void Apply();
    // The game's options to their defaults at once, the values from them, both volumes heard.
    void RestoreDefaults();
    // The framework's keys, then LEFT and RIGHT on the highlighted value row, then touch.
    void UpdateCallback() override;
    // Touch on the arrows (key repeat through the on-screen controller) and the value areas (a
    // volume set where the finger is); on release the volumes are heard and the select sound
    // plays for a volume row.
    void editValuesByTouch();
    // The labels, the close box, the highlighted row's arrows, each row's value and separator.
    void DrawCallback() override;
    // A volume: its number over a gauge.
    void DrawGauge(int i, Vector2 pos, Vector2 size);
    // A choice: its text centred.
    void DrawString(int i, Vector2 pos, Vector2 size);
    void DrawSeparater(int i, Vector2 pos, Vector2 size);

    std::vector<std::string> strs;
    std::vector<bool> flags;
    std::vector<int> settings;
    std::vector<int> maxIndexes;
    std::int32_t selectedImgId = -1;
    std::vector<std::string> messageSpeedTexts;
    std::vector<std::string> menuTypeTexts;
    // Entries 2 and 3 are the message-speed and cursor-memory texts; 0 and 1 are none.
    std::array<const std::vector<std::string>*, SETTING_COUNT> settingTextsArray{};

private:
    // The game's options; null without a game.
    Common::GameData::SystemData* systemData() const;
    // Both edited volumes to the audio service.
    void applyVolumes() const;
    // One step of the highlighted row's value; true when it changed.
    bool stepValue(int delta);

    // Whether the primary pointer is held in this frame, and went up in it (it was held in the
    // last one); read once a frame.
    void trackPointer();
    bool pointerHeld = false;
    bool pointerReleased = false;
};

} // namespace Morva::Engine
