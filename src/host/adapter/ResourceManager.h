#pragma once
// The part images of the on-screen controller: a small static registry of its two atlases,
// "VRCtrlParts.png" (6 x 1 cells) and "VRCtrlPartsB.png" (12 x 1 cells), loaded once through the
// drawing service, and the table that says which atlas, cells, scale and default colour each
// named part uses. The gadgets ask it for a part's size on the canvas and its default colour,
// and to draw a part. Main thread only.
#include "host/adapter/BrisalMath.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ResourceManager {

class Image {
public:
    enum class File { None = 0, VRCtrlParts = 1, VRCtrlPartsB = 2 };
    enum class Parts {
        None = 0,
        STICK = 1,
        STICK_CENTER = 2,
        CHECK = 3,
        MENU = 4,
        CAMERA = 5,
        DASH = 6,
        SLIDER = 7,
        SLIDER_CENTER = 8,
        FPS = 9,
        RESET = 10,
        PLUS = 11,
        MINUS = 12
    };

    // One loaded atlas: its image id in the drawing service and its cell size in pixels.
    class Data {
    public:
        Data() = default;
        // Unloads what the entry held, then loads the image divided into divX x divY cells;
        // false when the drawing service gives a negative id.
        bool Load(const std::string& fileName, int divX, int divY);
        void Unload();
        BrisalMath::Vector2 Size() const { return mSize; }
        int Id() const { return mId; }

    private:
        int mId = -1;
        BrisalMath::Vector2 mSize;
    };

    // One row of the part table.
    struct Chip {
        Data* data = nullptr;        // none for a part without an atlas
        BrisalMath::Vector2 cellPos; // (first cell, 0)
        BrisalMath::Vector2 cells;   // (cells across, 1)
        BrisalMath::Vector2 scale;
        BrisalMath::Vector4 color; // default colour, 0 to 255
    };

    // Loads both atlases once; later calls do nothing. Needs an initialised drawing service.
    static void initialize();
    // Unloads every loaded atlas and empties the registry.
    static void finalize();
    // The atlas of that index; null when it is not loaded.
    static Data* GetData(File file);
    static Chip getChip(Parts part);
    // (cell width x cells across x scale x, cell height x scale y) in canvas pixels.
    static BrisalMath::Vector2 getSize(Parts part);
    static BrisalMath::Vector4 getColor(Parts part);
    // Draws the part with its top-left at the position (z is the layer), turned by the angle in
    // degrees about its centre, in the colour (0 to 255, premultiplied by its alpha on the way)
    // or the part's default colour. None draws nothing.
    static void draw(Parts part, BrisalMath::Vector3 position, float angle,
                     const std::optional<BrisalMath::Vector4>& color);

    // Forgets the registry without unloading (the process-wide reset; the drawing service is
    // reset beside it).
    static void reset();

private:
    static inline std::vector<std::unique_ptr<Data>> sData;
};

} // namespace ResourceManager
