#pragma once
// The demo's 3D variant: a second game "demo3d" beside the demo, with the same content but
// battles on a 3D stage. Its settings choose the modern battle type and a battle camera; every
// battle background names a stage map (grass, trees and one placed event); the first hero
// stands as a rigged model with hook nodes at its hands and every battle motion, carrying a sword
// model; the monsters are billboards and one model, the golem; the turn marker and the skill glow
// are the particle characters "ef018_GlowPanel" and "ef021_Glow_C".
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

#include <filesystem>

namespace Morva::Demo {

namespace Demo3DIds {
enum : int {
    STAGE_MAP = 3800,
    STAGE_EVENT, // the stage's one placed event: a chest beside the field
    GLOW_PANEL = 3810,
    GLOW_SPARKS,
    ARMED_HERO = 3820, // the hero's model, its motions in "motion/"
    SWORD_MODEL,
    GOLEM_MODEL = 3830,
    MONSTER_GOLEM,
};
} // namespace Demo3DIds

// The stage map: 32 x 32 cells, its centre (16, 16) in the middle of the formation.
constexpr int kStageSize = 32;

// The folder of the 3D variant beside the demo's folder.
std::filesystem::path demo3dFolder(const std::filesystem::path& demoFolder);

// Writes the 3D variant beside the finished demo of pack: the demo's files copied, then the
// records of db changed and added to as above and written over the copies, and its own index.
// The records of db are changed. False when the folder holds something other than an earlier
// game, or a file cannot be made or written.
bool buildDemo3D(const DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
