#pragma once
// Plays one database effect: a 2D cell animation of up to 255 nodes cut from up to four sheets,
// keyed on a timeline of 60-fps frames. Each node has its own colour, position and scale,
// rotation and cell keys; colours fade linearly towards a key that asks for it, position, scale
// and angle ease by the type of the key they move towards. A key frame may also carry a full-
// screen flash colour, a colour for the character being hit (the caller applies it) and a sound.
//
// The caller chooses where the effect shows (a screen point for draw) and when the flash is
// drawn. Calling order: construct once; load when the effect changes; initialize at each start;
// every frame update until isEndPlaying, and draw (or drawFlash) after it; finalize when done
// (the destructor finalizes too, so a shared or unique pointer releases what the drawer loaded).
//
// Sections: parts; life and loading; playback; drawing; fields.
//
// Nothing here reports an error: a missing sheet keeps its sheet index and draws nothing, a
// missing sound plays nothing, a record without key frames plays nothing, and cells that name a
// sheet beyond the loaded ones are skipped. Main thread only.
#include "data/rom/Effect.h"
#include "host/adapter/ColorValue.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace Morva::Common {
class Catalog;
}
namespace Morva::Common::Resource {
class EffectSource;
}

namespace Morva::Engine {

class EffectDrawer {
public:
    using Effect = Common::Rom::Effect;

    // ---- Parts ----

    // One sheet: index 0 is the effect's graphic, 1 .. 3 its extra graphics.
    struct Image {
        // The sheet's record; null when the GUID names none (the sheet then draws nothing).
        Common::Resource::EffectSource* source = nullptr;
        // The image, loaded as the sheet's grid; -1 without a source.
        int texId = -1;
        // One cell in pixels: the image size divided by the sheet's columns and rows (0 for a
        // count of 0).
        int sizeX = 0, sizeY = 0;
    };

    // A sound of the timeline: the key frame's timing and the loaded sound's id.
    struct SeTiming {
        int timing = 0;
        int id = -1;
    };

    // More nodes are never played: node indices are bytes, and the editor stops at 255.
    static constexpr int MAX_NODES = 255;

    // ---- Life and loading ----

    // No effect, ended; opaque white screen and target colours.
    EffectDrawer();
    ~EffectDrawer();
    EffectDrawer(const EffectDrawer&) = delete;
    EffectDrawer& operator=(const EffectDrawer&) = delete;

    // Finalizes the previous effect, then loads rom's sheets (from the catalog's EffectSource
    // records) and the sounds of its key frames (its Se records). Null rom (or a null catalog,
    // which gives no sheets and no sounds) loads nothing. Takes ownership of neither.
    void load(const Effect* rom, const Common::Catalog* catalog);
    // Starts playback at frame 0 with the first key frame current. Without a record or key
    // frames nothing plays and isEndPlaying is set.
    void initialize();
    // Gives back the sheets and sounds and forgets the record; isEndPlaying and the node states
    // stay as they are. Nothing to do when nothing is loaded.
    void finalize();

    // ---- Playback ----

    // Advances by elapsed 60-fps frames (-1: the current frame's length). At most one due sound
    // is taken off the list per update, and played when playSE is set. The end is reported one
    // update after the last key frame has been passed. Nothing before initialize.
    void update(bool playSE, float elapsed);

    // ---- Drawing ----

    // Queues the nodes that show a cell around the screen point (each cell centred on the point
    // plus its offset, scaled and turned about its centre, tinted with the node's colour), after
    // a screen-flash rectangle five viewports wide and high when withFlash. Nothing before
    // initialize.
    void draw(int targetX, int targetY, bool withFlash);
    // Queues only the screen flash over the viewport; nothing before initialize.
    void drawFlash();
    // The current colour for the character being hit.
    BrisalGfx::ColorValue getNowTargetColor() const;

    // ---- Fields ----

    // The effect being played; null when none (the catalog owns it).
    const Effect* rom = nullptr;
    // The sheets, in sheet-index order.
    std::vector<Image> images;
    // The position on the timeline, in 60-fps frames.
    float nowFrame = 0;
    bool isEndPlaying = true;

    // The key frames whose flash is current, and the next ones that carry a flash (null: none).
    // Pointers into rom's timeline.
    const Effect::Frame* screenFlash = nullptr;
    const Effect::Frame* targetFlash = nullptr;
    const Effect::Frame* screenFlashNext = nullptr;
    const Effect::Frame* targetFlashNext = nullptr;
    // Per node: the current key frame of each part, and the next one with that part for the
    // node (null: none).
    std::vector<const Effect::Frame*> nodesColor, nodesPosScale, nodesRotate;
    std::vector<const Effect::Frame*> nodesColorNext, nodesPosScaleNext, nodesRotateNext;

    // The screen colour while the current key has no screen flash: transparent black once an
    // effect is loaded.
    Effect::ColorDef DEFAULT_SCREENFLASH_COLORDEF;
    // What a node (or the target) shows where its key has no such part.
    static constexpr Effect::ColorDef DEFAULT_COLORDEF{};
    static constexpr Effect::PosScaleDef DEFAULT_POSSCALEDEF{};
    static constexpr Effect::RotateDef DEFAULT_ROTATEDEF{};

    // The sounds still to play in this run, in timeline order.
    std::deque<SeTiming> seTimingListForPlay;
    // Every sound of the effect, loaded once per load.
    std::vector<SeTiming> seTimingList;
    Effect::ColorDef screenColor;
    Effect::ColorDef targetColor;
    // What every node shows now; colour, position and scale and rotation are always set after
    // initialize, the cell only once a key has given one.
    std::vector<Effect::NodeDef> nodes;
    // The previous update passed the last key frame.
    bool nextFrameIsEnd = false;

private:
    // The number of nodes played: the record's count, within 0 .. MAX_NODES.
    int nodeCount() const;
    // Whether initialize has run for the loaded record.
    bool playing() const { return rom && started; }
    void addSource(const Common::Catalog* catalog, const Common::Guid& guid);
    void updateNode(int i);
    void applyCells();

    bool started = false;
};

} // namespace Morva::Engine
