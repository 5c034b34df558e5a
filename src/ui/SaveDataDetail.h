#pragma once
// The preview of one save slot beside the slot list: its save date and map name and the saved
// party's cells, or "-----" in the middle for an empty slot (nothing for no slot). It loads a
// slot only when the previewed index changes, and it saves the game into its current slot. It
// takes no input. Slot indexes outside 0..39 are refused: they preview as no slot and save
// nothing. The saved members' faces are loaded into the preview's own parameter set, never the
// game's, and stay loaded until another occupied slot is previewed. Main thread only.
#include "ui/StatusDigest.h"

#include <memory>
#include <string>

namespace Morva::Common::GameData {
class GameDataManager;
} // namespace Morva::Common::GameData

namespace Morva::Engine {

class GameMain;

class SaveDataDetail : public StatusDigest {
public:
    static constexpr int STATUS_OFFSET_Y = 80;
    // The text of an empty slot.
    static constexpr const char* EMPTY_TEXT = "-----";

    SaveDataDetail();
    ~SaveDataDetail() override;

    // Opens (unless shown or resizing) on a copy of the parameter set without the game's faces,
    // with a 2 x 2 layout of party cells; the faces of the copy it replaces are released.
    void Show() override;
    // No slot previewed, the loaded save dropped, the window's hide, result -1.
    void Hide() override;
    // Takes no input.
    void UpdateCallback() override {}
    // The slot's text and, for a save, the saved party's cells.
    void DrawCallback() override;

    int CurrentIndex() const { return currentIndex; }
    // Previews another slot; the same index reloads nothing.
    void CurrentIndex(int value);
    bool isExisted() const { return exist; }
    // Reads slot index (-1: no slot) into the preview: its date and map name, the saved state and
    // the saved members' normal faces (none for a member whose face is missing), or "-----" when
    // it holds no save.
    void refreshInfo(int index);
    // Saves the game into the current slot and shows the field's "saved" toast, then previews
    // the new save. False, with no toast, when nothing was written (no slot, no game, no field
    // to save, or a failed write).
    bool DoSave();

    // Releases the saved members' faces; the preview then draws its cells without faces.
    void releaseFaces();

    std::int32_t currentIndex = -1;
    bool exist = false;
    std::string dataInfo;
    std::unique_ptr<Common::GameData::GameDataManager> currentData;

private:
    // The game the windows' owner answers for; null without one.
    GameMain* game() const;
    // The copy of the owner's parameter set that the preview draws with.
    std::unique_ptr<ParamSet> ownSet;
};

} // namespace Morva::Engine
