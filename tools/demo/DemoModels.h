#pragma once
// The demo's 3D models, written as ASCII FBX by assimp's exporter (clip keys in seconds): a small
// rigged character, its motions (each a skeleton with one clip) and a map object.
//
// Model files hold their nodes in metres under a root whose scale is 0.01, as the game's model
// files do (the game places copies at their template's scale × 100).
#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Demo {

// The character "hero": a skeleton (hips, spine, head, arms, legs) and two skinned meshes, "body"
// (material "cloth") and "face" (material "skin").
std::vector<std::uint8_t> heroModel();
// A motion file of the hero's skeleton with one clip: "walk" (one second, a stride each half) or
// "idle" (two seconds of breathing). Empty for another name.
std::vector<std::uint8_t> heroMotion(const std::string& name);
// A map object "tree": a trunk (material "bark") and a crown (material "leaves").
std::vector<std::uint8_t> treeModel();
// A map object "house": walls (material "plaster") and a roof (material "tiles") over 3 x 3 cells.
std::vector<std::uint8_t> houseModel();
// A map object "platform": a wooden deck one unit high over 2 x 2 cells (material "wood").
std::vector<std::uint8_t> platformModel();
// A map object "fountain": a stone basin (material "stone"), its water (material "water", the
// picture "fountain_water.png") and a lamp on a post (material "lamp", "fountain_lamp.png": a 4 x 2
// grid of lamp frames). Its definition file scrolls the water and steps the lamp.
std::vector<std::uint8_t> fountainModel();
// A map object "sign": a post (material "post") and a board (material "board", the picture
// "sign_board.png"); placed as a billboard it turns to the camera.
std::vector<std::uint8_t> signModel();
// A sky dome of radius 300 around its origin, coloured by height through its vertices, seen
// from inside (material "sky").
std::vector<std::uint8_t> skyDomeModel();

// ---- The 3D battle's models ----

// The hero as a fighter on the battle stage: the hero's skeleton and meshes, with the hook nodes
// "R_itemhook" and "L_itemhook" at its right and left hand, where carried models are placed.
std::vector<std::uint8_t> armedHeroModel();
// The motion names every battle actor may ask for (those it asks first and those it falls back
// to), and the sword's swing "slash".
const std::vector<std::string>& battleMotionNames();
// A motion file of the armed hero's skeleton with one clip of that name (one of
// battleMotionNames); empty for another name. The clip of a one-shot motion ends on its last pose.
std::vector<std::uint8_t> battleMotion(const std::string& name);
// True for the motions that play once (their files are marked "_o_").
bool battleMotionPlaysOnce(const std::string& name);
// A sword held at a hook: a blade (material "steel") along +z from a guard and grip (material
// "hilt") at the origin.
std::vector<std::uint8_t> swordModel();
// A monster "golem" of stone blocks (material "rock") with glowing eyes (material "eyes"), about
// 1.8 units tall.
std::vector<std::uint8_t> golemModel();

} // namespace Morva::Demo
