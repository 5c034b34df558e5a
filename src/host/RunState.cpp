#include "host/RunState.h"

#include "data/RunState.h"
#include "field/RunState.h"
#include "host/Audio.h"
#include "host/Entry.h"
#include "host/GameMain.h"
#include "host/Graphics.h"
#include "host/HostEntry.h"
#include "host/HostResolution.h"
#include "host/HostUtil.h"
#include "host/Input.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/BrisalVr.h"
#include "host/adapter/Controller.h"
#include "host/adapter/Font.h"
#include "host/adapter/Light.h"
#include "host/adapter/Model.h"
#include "host/adapter/ModelResources.h"
#include "host/adapter/Render.h"
#include "host/adapter/ResourceManager.h"
#include "host/adapter/Sound.h"
#include "host/adapter/SpriteBatch.h"
#include "host/adapter/Texture.h"
#include "host/adapter/Touch.h"
#include "platform/GraphicsRunState.h"
#include "publisher/RunState.h"
#include "ui/RunState.h"

namespace Morva::Host {

void resetRunState() {
    // The game main object and its scenes go first: they hold images, sounds and records of the
    // layers below.
    Engine::HostEntry::resetStatics();
    Engine::GameMain::setElapsedTime(Engine::GameMain::INITIAL_ELAPSED);
    Engine::GameMain::setProcessArguments({});
    Brisal::Entry::setFrameTime(0);
    Engine::HostResolution::reset();
    Engine::resetWindowsRunState();
    Engine::resetFieldRunState();
    BrisalMath::Matrix4::resetSingularWarning();
    BrisalVr::VrDrawer::reset();
    Common::HostUtil::reset();
    // The services next: their images give their shares back to the texture table.
    Engine::Audio::reset();
    BrisalAudio::Sound::reset();
    Engine::Touch::reset();
    Engine::Input::reset();
    BrisalIO::Controller::reset();
    BrisalIO::Touch::reset();
    ResourceManager::Image::reset();
    Engine::Graphics::reset();
    BrisalGfx::SpriteBatch::reset();
    BrisalGfx::Render::reset();
    BrisalGfx::StaticModelBatcher::clearPlacedObjects();
    BrisalGfx::ModelData::reset();
    BrisalGfx::ModelResources::clear();
    BrisalGfx::Light::reset();
    BrisalGfx::Texture::resetShared();
    BrisalGfx::Font::resetDefaultFont();
    // The publisher's objects go before the host engine's scenes and store they stand on.
    com::varnok::playforge::resetRunState();
    Common::resetRunState();
    Platform::resetGraphicsRunState();
}

} // namespace Morva::Host
