/*
 * Maps each controller part to a run of cells in one of two atlases, and sizes or draws it from
 * that row. initialize() fills the shared registry through the drawing service; getChip() then
 * joins a table row with its loaded atlas, and both getSize() and draw() work from that result. A
 * part whose atlas is absent gets a null data pointer, which draw() skips.
 */
#include "host/adapter/ResourceManager.h"

#include "host/Graphics.h"

#include <cstdint>

namespace ResourceManager {

using BrisalMath::Vector2;
using BrisalMath::Vector3;
using BrisalMath::Vector4;

namespace {

struct Row {
    Image::File file;
    int firstCell;
    int cells;
    Vector2 scale;
};

// White at alpha 102, which is 102 / 255 = 0.4 opacity.
constexpr Vector4 kDefaultColor{255, 255, 255, 102};

// Indexed by part; entry 0 stands for None.
const Row kRows[] = {
    {Image::File::None, 0, 1, {1, 1}},
    {Image::File::VRCtrlParts, 0, 1, {1, 1}},           // STICK
    {Image::File::VRCtrlParts, 4, 1, {1, 1}},           // STICK_CENTER
    {Image::File::VRCtrlParts, 1, 1, {1, 1}},           // CHECK
    {Image::File::VRCtrlParts, 2, 1, {1, 1}},           // MENU
    {Image::File::VRCtrlParts, 3, 1, {1, 1}},           // CAMERA
    {Image::File::VRCtrlParts, 5, 1, {1, 1}},           // DASH
    {Image::File::VRCtrlPartsB, 0, 4, {0.6f, 0.75f}},   // SLIDER
    {Image::File::VRCtrlPartsB, 4, 2, {0.75f, 0.75f}},  // SLIDER_CENTER
    {Image::File::VRCtrlPartsB, 6, 2, {0.75f, 0.75f}},  // FPS
    {Image::File::VRCtrlPartsB, 8, 2, {0.75f, 0.75f}},  // RESET
    {Image::File::VRCtrlPartsB, 11, 1, {0.75f, 0.75f}}, // PLUS
    {Image::File::VRCtrlPartsB, 10, 1, {0.75f, 0.75f}}, // MINUS
};

// The colour byte: the low eight bits of the truncated value.
std::uint8_t lowByte(float value) {
    // Goes through a 64-bit integer because converting a float outside 0 to 255 straight to a byte
    // is undefined. So 102.9 gives 102, 256 gives 0 and -1 gives 255.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(value) & 0xFF);
}

} // namespace

bool Image::Data::Load(const std::string& fileName, int divX, int divY) {
    // Unloading first means a failed load leaves the entry empty, with id -1, instead of holding
    // the old image.
    Unload();
    const int id = Morva::Engine::Graphics::LoadImageDiv(fileName, divX, divY);
    if (id < 0) return false;
    mId = id;
    mSize = Vector2(static_cast<float>(Morva::Engine::Graphics::GetDivWidth(id)),
                    static_cast<float>(Morva::Engine::Graphics::GetDivHeight(id)));
    return true;
}

void Image::Data::Unload() {
    if (mId < 0) return;
    Morva::Engine::Graphics::UnloadImage(mId);
    mId = -1;
    mSize = Vector2();
}

void Image::initialize() {
    if (!sData.empty()) return;
    // The null entry takes index 0, that of File::None. It also makes the registry non-empty, so
    // later calls return early even if no atlas could be loaded.
    sData.push_back(nullptr);
    auto parts = std::make_unique<Data>();
    if (parts->Load("VRCtrlParts.png", 6, 1)) sData.push_back(std::move(parts));
    auto partsB = std::make_unique<Data>();
    if (partsB->Load("VRCtrlPartsB.png", 12, 1)) sData.push_back(std::move(partsB));
}

void Image::finalize() {
    // Data has no destructor that unloads, so the images must be given back before the entries are
    // dropped.
    for (auto& data : sData)
        if (data) data->Unload();
    sData.clear();
}

void Image::reset() {
    sData.clear();
}

Image::Data* Image::GetData(File file) {
    const auto index = static_cast<size_t>(file);
    // Before initialize() the registry is empty, so every index gives null here.
    return index < sData.size() ? sData[index].get() : nullptr;
}

Image::Chip Image::getChip(Parts part) {
    const int index = static_cast<int>(part);
    // Values outside 1 to 12 fall back to row 0, with no atlas and opaque white, which keeps the
    // table index in range.
    const bool known = index >= 1 && index <= 12;
    const Row& row = kRows[known ? index : 0];
    Chip chip;
    chip.data = known ? GetData(row.file) : nullptr;
    chip.cellPos = Vector2(static_cast<float>(row.firstCell), 0);
    chip.cells = Vector2(static_cast<float>(row.cells), 1);
    chip.scale = row.scale;
    chip.color = known ? kDefaultColor : Vector4(255, 255, 255, 255);
    return chip;
}

Vector2 Image::getSize(Parts part) {
    const Chip chip = getChip(part);
    const Vector2 cell = chip.data ? chip.data->Size() : Vector2();
    // With cells of 100 x 100 pixels, SLIDER (4 cells, scale 0.6 x 0.75) measures 100 * 4 * 0.6 =
    // 240 by 100 * 1 * 0.75 = 75.
    return Vector2(cell.x * chip.cells.x * chip.scale.x, cell.y * chip.cells.y * chip.scale.y);
}

Vector4 Image::getColor(Parts part) {
    return getChip(part).color;
}

void Image::draw(Parts part, Vector3 position, float angle, const std::optional<Vector4>& color) {
    if (part == Parts::None) return;
    const Chip chip = getChip(part);
    if (!chip.data) return;
    // A given colour replaces the default whole, alpha included.
    const Vector4 c = color ? *color : chip.color;
    const Vector2 cell = chip.data->Size();
    // Position, size and angle are cut to whole numbers, so 12.7 degrees draws as 12. Each colour
    // channel is scaled by alpha: the default white at 102 is sent as 102, 102, 102, 102.
    Morva::Engine::Graphics::DrawChipImage(
        chip.data->Id(), static_cast<int>(position.x), static_cast<int>(position.y),
        static_cast<int>(cell.x * chip.cells.x * chip.scale.x),
        static_cast<int>(cell.y * chip.cells.y * chip.scale.y), static_cast<int>(chip.cellPos.x),
        static_cast<int>(chip.cellPos.y), lowByte(c.x * c.w / 255), lowByte(c.y * c.w / 255),
        lowByte(c.z * c.w / 255), lowByte(c.w), static_cast<float>(static_cast<int>(angle)),
        static_cast<int>(position.z), static_cast<int>(chip.cells.x), static_cast<int>(chip.cells.y));
}

} // namespace ResourceManager
