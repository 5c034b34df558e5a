#pragma once
// A character graphic: a 2D sheet (with extra sheets for further animations found beside it),
// a model or a particle effect, told apart by the path's extension.
#include "data/ResourceItem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Common::Resource {

// A 2D character sheet: frames per row, the animation's speed and kind, and one row or four
// (one per direction). Stored as four Int32 after the path.
class Character2DAnimSet : public ResourceItem {
public:
    enum class DirectionType : std::int32_t { DIRTYPE_SINGLE = 0, DIRTYPE_4 = 1 };
    enum class DisplayType : std::uint8_t { BILLBOARD = 0, MODEL = 1, PARTICLE = 2 };
    enum class AnimationType : std::int32_t { ANIMTYPE_SINGLE = 0, ANIMTYPE_REVERSE = 1, ANIMTYPE_LOOP = 2 };

    void save(BinaryWriter& writer) override;
    void load(BinaryReader& reader) override;

    // Rows of the sheet: 4 for DIRTYPE_4, else 1.
    int getDivY() const { return directionType == DirectionType::DIRTYPE_4 ? 4 : 1; }

    std::int32_t animationFrame = 2;
    std::int32_t animationSpeed = 500;
    DirectionType directionType = DirectionType::DIRTYPE_4;
    AnimationType animationType = AnimationType::ANIMTYPE_REVERSE;
};

class Character : public Character2DAnimSet {
public:
    // Marks the sub-sheets of a customised system character customised too, then writes the
    // sheet, the sub-sheet count and one chunk per sub-sheet.
    void save(BinaryWriter& writer) override;
    // The sheet, then its sub-sheets: one whose file is missing is logged and left out, and a
    // record that ends before the list (an old one) has none. Then the sheets found beside the
    // main sheet that the list lacks are added.
    void load(BinaryReader& reader) override;
    // Resolves the path; outside reading, then looks for extra sheets.
    void setPath(const std::string& p) override;
    // BILLBOARD: the path list; MODEL: nothing; PARTICLE: the file and every file of the
    // folder "texture" beside it.
    std::vector<std::string> getRelatedFiles() override;
    ErrorType verify() override { return ErrorType::NONE; }
    // The main sheet's path, then the sub-sheets'.
    std::vector<std::string> getPathList() override;

    // MODEL for ".fbx", PARTICLE for ".ptcl" (any case), else BILLBOARD.
    DisplayType getDisplayType() const;
    // For a game's own 2D sheet "x.png": every "x_<name>.png" of the same folder that is not a
    // sub-sheet yet becomes the sub-sheet <name>, with this sheet's animation settings.
    void searchSubItems();
    // Not offered: throws NotImplemented.
    [[noreturn]] bool containsMotions(const std::string& motion);

    // Set while the record is read, so that setPath does not search yet.
    bool loading = false;
    std::vector<Character2DAnimSet> subItemList;

private:
    // The sheet's fields and the stored sub-sheets, without the search.
    void loadFields(BinaryReader& reader);
};

} // namespace Morva::Common::Resource
