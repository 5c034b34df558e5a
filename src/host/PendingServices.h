#pragma once
// The few engine calls the scenes make before the drawing, input, audio and entry services are
// on this branch: each function stands for the service operation of the same name and does
// nothing visible (no image, no key, no sound). Replace every call by the service's own
// operation and delete this file once those services are merged.
#include "platform/Routine.h"

#include <cstdint>
#include <string>

namespace Morva::Common::Resource {
class Bgm;
class Bgs;
} // namespace Morva::Common::Resource

namespace Morva::Engine::Pending {

// ---- Graphics ----

// Graphics::LoadImage(path, gridX, gridY): -1 here.
int LoadImage(const std::string& path, int gridX, int gridY);
// Graphics::UnloadImage(id).
void UnloadImage(int id);
// Graphics::GetImageWidth / GetImageHeight: 0 here.
int GetImageWidth(int id);
int GetImageHeight(int id);
// Graphics::ViewportWidth / ViewportHeight: the 960 x 540 canvas.
int ViewportWidth();
int ViewportHeight();
// Graphics::DrawImage(id, x, y, ColorValue(r, g, b, a), zOrder).
void DrawImage(int id, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
               int zOrder);
// Graphics::DrawImage(id, destination rectangle, source rectangle, zOrder).
void DrawImage(int id, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, int zOrder);
// Graphics::DrawFillRect(x, y, w, h, r, g, b, a, zOrder).
void DrawFillRect(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
                  int zOrder);
// Graphics::DrawRect(x, y, w, h, r, g, b, a, zOrder).
void DrawRect(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
              int zOrder);
// Graphics::DrawString(fontId 0, text, Vector2(x, y), ColorValue(r, g, b, a), zOrder).
void DrawString(const std::string& text, float x, float y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                std::uint8_t a, int zOrder);
// Graphics::MeasureString(fontId 0, text): the width here is 12 pixels per byte, the height 24.
void MeasureString(const std::string& text, float& width, float& height);

// ---- Input ----

// Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::DECIDE): false here.
bool DecideTriggered();

// ---- Audio ----

// Audio::PlayBgm(bgm, volume, tempo), Audio::StopBgm(), Audio::PlayBgs(bgs), Audio::StopBgs(),
// Audio::PlaySound(id, pan, volume, tempo).
void PlayBgm(Common::Resource::Bgm* bgm, float volume, float tempo);
void StopBgm();
void PlayBgs(Common::Resource::Bgs* bgs);
void StopBgs();
void PlaySound(int id, float pan, float volume, float tempo);

// ---- Entry object and host scene bridge ----

// HostEntry::startCoroutine(routine): here the main scheduler's start, which runs the first
// step at once and the later ones in its frame ticks.
Platform::RoutineHandle startCoroutine(Platform::Routine routine);
// HostEntry::isFBCaptured(), blackout(), reserveClearFB(), capture().
bool isFBCaptured();
void blackout();
void reserveClearFB();
void capture();
// HostUtil::changeScene(MAP, prepare).
void changeSceneToMap(bool prepare);

} // namespace Morva::Engine::Pending
