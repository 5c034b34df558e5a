#include "platform/GraphicsRunState.h"

#include "platform/Font.h"
#include "platform/InputDevices.h"
#include "platform/Light.h"
#include "platform/ParticleRenderer.h"
#include "platform/Renderer3D.h"
#include "platform/RunState.h"

namespace Morva::Platform {

// The statics of this layer by the names the symbol tables give them: each "static" is returned
// by this reset to how a run starts, each "constant" is built once and never changed, each
// "kept" lives for the whole process on purpose. The statics test (scripts/check_statics.py)
// fails on a mutable static of our libraries that no reset lists.
// The sound library has no reset: its statics are listed here, all constant or kept.
// clang-format off
// static: Morva::Platform::(anonymous namespace)::fallbackCache()::faces
// static: Morva::Platform::(anonymous namespace)::openPads()::pads
// static: Morva::Platform::(anonymous namespace)::openedFaces()::opened
// static: Morva::Platform::(anonymous namespace)::sCamera
// static: Morva::Platform::(anonymous namespace)::sCameraAlive
// static: Morva::Platform::(anonymous namespace)::sMain
// static: Morva::Platform::InputDevices::sAxes
// static: Morva::Platform::InputDevices::sButtons
// static: Morva::Platform::InputDevices::sFingers
// static: Morva::Platform::InputDevices::sFrameHeight
// static: Morva::Platform::InputDevices::sFrameWidth
// static: Morva::Platform::InputDevices::sKeys
// static: Morva::Platform::InputDevices::sMouseHeld
// static: Morva::Platform::InputDevices::sMouseX
// static: Morva::Platform::InputDevices::sMouseY
// static: Morva::Platform::InputDevices::sStarted
// static: Morva::Platform::RenderSettings::ambientLight
// static: Morva::Platform::RenderSettings::fog
// static: Morva::Platform::RenderSettings::fogColor
// static: Morva::Platform::RenderSettings::fogEnd
// static: Morva::Platform::RenderSettings::fogStart
// constant: Morva::Platform::(anonymous namespace)::renderSamples()::fn
// constant: Morva::Platform::AudioSource::applyPan()::angles
// constant: Morva::Platform::AudioSource::applyPan()::direct
// constant: Morva::Platform::MeshRenderer::sharedMaterial()::none
// constant: Morva::Platform::(anonymous namespace)::VERTEX_SOURCE
// constant: Morva::Platform::(anonymous namespace)::FRAGMENT_SOURCE
// constant: Morva::Platform::(anonymous namespace)::vertexShader
// constant: Morva::Platform::(anonymous namespace)::fragmentShader
// kept: Morva::Platform::(anonymous namespace)::freetype()::library -- the FreeType library, opened once for the process
// kept: Morva::Platform::(anonymous namespace)::lastInstanceId -- clip ids only have to differ within the process
// kept: Morva::Platform::(anonymous namespace)::lastSerial -- device serials only have to differ within the process
// kept: Morva::Platform::(anonymous namespace)::liveDevice -- the open graphics or sound device, set and cleared by the device itself
// kept: Morva::Platform::(anonymous namespace)::liveSources()::sources -- the playing sources, which add and remove themselves
// kept: Morva::Platform::(anonymous namespace)::nextSerial()::serial -- font serials only have to differ within the process
// kept: Morva::Platform::GlContext::(anonymous namespace)::live -- the current GL context's number, kept by the contexts themselves
// kept: Morva::Platform::GlContext::(anonymous namespace)::made -- the count of GL contexts made, which numbers them
// clang-format on
void resetGraphicsRunState() {
    resetRunState();
    Font::resetCaches();
    InputDevices::reset();
    Renderer3D::reset();
    RenderSettings::reset();
    ParticleRenderer::reset();
}

} // namespace Morva::Platform
