/*
 * Picks a render width from the screen's width and watches the frame rate to decide when to step
 * down. Start must follow setDisplay: it reads the screen size, stores one width and applies it
 * through SetResolution. Update then feeds a sliding window of frame rates whose average can
 * trigger Down. All state is static, and reset returns it to its start values.
 */
#include "host/HostResolution.h"

#include "platform/Log.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace Morva::Engine {

using Platform::Log;

HostDisplay* HostResolution::sDisplay = nullptr;
std::vector<int> HostResolution::sScreenSizeList;
float HostResolution::sScreenSizeAspect = 9.0f / 16.0f;
int HostResolution::sCurrentScreenSizeIndex = 0;
std::vector<float> HostResolution::sFrameRateList;

void HostResolution::setDisplay(HostDisplay* display) {
    sDisplay = display;
}

// Widths up to 1921 stay as they are, those up to 3839 are halved (2560 gives 1280), and wider
// ones get 1920.
int HostResolution::chooseRenderWidth(int screenWidth) {
    if (screenWidth <= 1921) return screenWidth;
    if (screenWidth <= 3839) return screenWidth / 2;
    return 1920;
}

void HostResolution::Start() {
    ClearFrameRateList();
    if (!sDisplay) {
        Log::error("HostResolution: no display to start on");
        return;
    }
    sDisplay->setTargetFrameRate(FrameRate);
    const int width = sDisplay->screenWidth();
    const int height = sDisplay->screenHeight();
    // A display that reports no size keeps the last aspect rather than dividing by zero.
    if (width > 0 && height > 0)
        sScreenSizeAspect = static_cast<float>(height) / static_cast<float>(width);
    else
        Log::error("HostResolution: the screen reports no size (" + std::to_string(width) + " x " +
                   std::to_string(height) + ")");
    sScreenSizeList.assign(1, chooseRenderWidth(width));
    // No valid index equals -1, so SetResolution cannot take its early return here.
    sCurrentScreenSizeIndex = -1;
    SetResolution(static_cast<int>(sScreenSizeList.size()) - 1);
}

void HostResolution::Update(float frameTime) {
    // The negated test also rejects NaN, along with zero and negative times.
    if (!(frameTime > 0)) return;
    const float fps = 1.0f / frameTime;
    // Very slow frames are left out, so a single long stall does not pull the average down.
    if (fps < MIN_SAMPLED_FRAME_RATE) return;
    AddFrameRateList(fps);
    if (GetFrameRateAve() <= DOWN_FRAME_RATE) Down();
}

void HostResolution::SetResolution(int index) {
    if (sScreenSizeList.empty()) return;
    // Down and Up may step past either end; clamping then yields the current index, and nothing
    // changes.
    index = std::clamp(index, 0, static_cast<int>(sScreenSizeList.size()) - 1);
    if (index == sCurrentScreenSizeIndex) return;
    sCurrentScreenSizeIndex = index;
    const int width = sScreenSizeList[static_cast<std::size_t>(index)];
    const int height = static_cast<int>(static_cast<float>(width) * sScreenSizeAspect);
    if (!sDisplay || width == sDisplay->screenWidth()) return;
    sDisplay->setResolution(width, height, true, FrameRate);
    Log::info("HostResolution: render resolution " + std::to_string(width) + " x " + std::to_string(height));
}

void HostResolution::Down() {
    SetResolution(sCurrentScreenSizeIndex - 1);
    // Refilling the window with the target rate means the average must sink afresh before the next
    // step down.
    ClearFrameRateList();
}

void HostResolution::Up() {
    SetResolution(sCurrentScreenSizeIndex + 1);
    ClearFrameRateList();
}

void HostResolution::ClearFrameRateList() {
    sFrameRateList.assign(FRAME_RATE_SAMPLES, static_cast<float>(FrameRate));
}

void HostResolution::AddFrameRateList(float fps) {
    if (!sFrameRateList.empty()) sFrameRateList.erase(sFrameRateList.begin());
    sFrameRateList.push_back(fps);
}

float HostResolution::GetFrameRateAve() {
    if (sFrameRateList.empty()) return 0.0f;
    return std::accumulate(sFrameRateList.begin(), sFrameRateList.end(), 0.0f) /
           static_cast<float>(sFrameRateList.size());
}

void HostResolution::reset() {
    sDisplay = nullptr;
    sScreenSizeList.clear();
    sScreenSizeAspect = 9.0f / 16.0f;
    sCurrentScreenSizeIndex = 0;
    sFrameRateList.clear();
}

} // namespace Morva::Engine
