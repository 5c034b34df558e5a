/*
 * Answers with fixed values and empty bodies, keeping no state between calls. Only startCoroutine
 * does real work, by handing its routine to the main scheduler.
 */
#include "host/PendingServices.h"

namespace Morva::Engine::Pending {

int LoadImage(const std::string&, int, int) {
    // A negative id means no image, so a caller that tests for id >= 0 skips its size queries and
    // its unload.
    return -1;
}
void UnloadImage(int) {}
int GetImageWidth(int) {
    return 0;
}
int GetImageHeight(int) {
    return 0;
}
int ViewportWidth() {
    return 960;
}
int ViewportHeight() {
    return 540;
}
void DrawImage(int, int, int, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, int) {}
void DrawImage(int, int, int, int, int, int, int, int, int, int) {}
void DrawFillRect(int, int, int, int, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, int) {}
void DrawRect(int, int, int, int, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, int) {}
void DrawString(const std::string&, float, float, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                int) {}
void MeasureString(const std::string& text, float& width, float& height) {
    // Counts bytes, line feeds included: "abc" gives 36 by 24, and a character of three UTF-8
    // bytes is as wide.
    width = 12.0f * static_cast<float>(text.size());
    height = 24.0f;
}

bool DecideTriggered() {
    return false;
}

void PlayBgm(Common::Resource::Bgm*, float, float) {}
void StopBgm() {}
void PlayBgs(Common::Resource::Bgs*) {}
void StopBgs() {}
void PlaySound(int, float, float, float) {}

Platform::RoutineHandle startCoroutine(Platform::Routine routine) {
    // The routine is moved on, so the scheduler receives this parameter's contents without a copy.
    return Platform::Scheduler::main().start(std::move(routine));
}
bool isFBCaptured() {
    return false;
}
void blackout() {}
void reserveClearFB() {}
void capture() {}
void changeSceneToMap(bool) {}

} // namespace Morva::Engine::Pending
