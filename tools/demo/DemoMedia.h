#pragma once
// The demo's generated pictures and sounds: plain shapes and tones, made so that each kind of
// resource has a file of the size and layout its reader expects.
#include "platform/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Demo {

using Platform::Image;
using Platform::Rgba8;

// ---- Pictures ----

// A window skin: a rounded frame of `border` pixels around a translucent fill.
Image windowSkin(int size, int border, Rgba8 frame, Rgba8 fill);
// The windows' fixed pictures: the page-mark sheet (the current page's filled dot on the left
// half, the other pages' ring on the right, 16 x 16 each), the page arrow (24 x 32, pointing
// left) and the message window's page mark (two 16 x 16 cells of a downward triangle, bobbing).
Image pageMarks();
Image pageArrow();
Image messageWaitMark();
// A character sheet of `columns` walking frames by four directions, each cell w x h.
Image characterSheet(int columns, int w, int h, Rgba8 body, Rgba8 hair);
// One face picture; `mood` 0 normal, 1 smile, 2 anger, 3 sorrow changes the mouth and brows.
Image facePicture(int size, int mood, Rgba8 skin, Rgba8 hair);
// The still pictures of a map's things, 48 x 64.
enum class PropKind { GUIDE, CHEST_CLOSED, CHEST_OPEN, DOOR };
Image propPicture(PropKind kind);

// The logo shown before the title: a lake under a low sun on a dark panel.
Image splashPicture(int w, int h);
// A sheet of columns x rows icon cells of 32 x 32, each a distinct symbol.
Image iconSheet(int columns, int rows);
// A terrain chip of 48 x 48 with a speckled surface of the colour; `pattern` 0 plain,
// 1 waves, 2 bricks, 3 steps.
Image terrainChip(Rgba8 colour, int pattern);
// A chip sheet of 48 x 48 tiles, `frames` columns by `parts` rows: part 0 is the top surface,
// the parts below are the sides of the layers under it, darker and banded. Each frame shifts the
// surface a little, so a sheet of several frames animates.
Image chipSheet(Rgba8 colour, int pattern, int frames, int parts);
// The fountain's pictures: 64 x 64 water with diagonal ripples (it scrolls), and a 4 x 2 grid of
// 32-pixel lamp frames whose flame grows and shrinks (stepped frame by frame).
Image fountainWater();
Image fountainLamp();
// A signboard of 96 x 48: planks with a painted arrow.
Image signBoard();
// A monster picture: a blob with eyes on a transparent ground.
Image monsterPicture(int size, Rgba8 body, int horns);
// An effect sheet of `cells` frames of a growing burst, each cell `size` square, in one row.
Image effectSheet(int cells, int size, Rgba8 colour);
// Effect sheets in one row of `cells` square cells of `size`: a bubble rising and bursting, and
// a slash growing across the cell.
Image bubbleSheet(int cells, int size, Rgba8 colour);
Image slashSheet(int cells, int size, Rgba8 colour);
// The on-screen controller's two atlases, white shapes with dark symbols on a transparent
// ground (the game tints them translucent). "VRCtrlParts.png": 6 x 1 cells of `cell` pixels:
// stick ring, decide button, menu button (its centre sits on the screen's top-right corner),
// camera button (centre on the top-left corner), stick knob, dash button. "VRCtrlPartsB.png":
// 12 x 1 cells of `cellB` pixels: the slider track (cells 0-3), the slider knob (4-5), the
// camera-mode button (6-7), the camera-reset button (8-9), zoom out (10), zoom in (11).
Image controllerParts(int cell);
Image controllerPartsB(int cellB);

// ---- Sounds ----

// One note of a tune: a frequency (0 for a rest) and a length in seconds.
struct Note {
    double frequency;
    double seconds;
};

struct Sound {
    std::vector<float> samples; // mono
    int sampleRate = 22050;
};

// A short tone sweeping from `from` to `to` Hz, with a quick attack and a fading tail.
Sound tone(double from, double to, double seconds, double volume);
// The notes in order, each shaped so that consecutive notes join without clicks.
Sound tune(const std::vector<Note>& notes, double volume);
// Encodes the sound as 16-bit WAV or as OGG Vorbis (by the path's extension) into memory; empty
// when libsndfile cannot write it.
std::vector<std::uint8_t> encodeSound(const Sound& sound, const std::string& path);

} // namespace Morva::Demo
