#include "host/RunState.h"

#include "data/RunState.h"
#include "host/Audio.h"
#include "host/Entry.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"
#include "host/HostResolution.h"
#include "host/HostUtil.h"
#include "host/Input.h"
#include "host/ModifiedModel.h"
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

namespace Morva::Host {

// The statics of this layer by the names the symbol tables give them: each "static" is returned
// by this reset to how a run starts, each "constant" is built once and never changed, each
// "kept" lives for the whole process on purpose. The statics test (scripts/check_statics.py)
// fails on a mutable static of our libraries that no reset lists.
// clang-format off
// static: Brisal::Entry::sFrameTime
// static: BrisalAudio::(anonymous namespace)::loadedClips()::clips
// static: BrisalAudio::Sound::sRefDic
// static: BrisalGfx::(anonymous namespace)::cache()::table
// static: BrisalGfx::(anonymous namespace)::cachedDefault()::font
// static: BrisalGfx::(anonymous namespace)::placedTable()::table
// static: BrisalGfx::(anonymous namespace)::sTextureRefDic()::table
// static: BrisalGfx::Light::lightComponent
// static: BrisalGfx::Light::lightObject
// static: BrisalGfx::Light::sLife
// static: BrisalGfx::Light::sRefindId
// static: BrisalGfx::ModelData::models
// static: BrisalGfx::Render::defaultRender
// static: BrisalGfx::Render::defaultRenderObj
// static: BrisalGfx::Render::guiRender
// static: BrisalGfx::Render::guiRenderObj
// static: BrisalGfx::Render::mainCamera
// static: BrisalGfx::Render::sMainCameraLife
// static: BrisalGfx::Render::sRefindId
// static: BrisalGfx::SpriteBatch::drawCallList()::calls
// static: BrisalGfx::SpriteBatch::sOffsetX
// static: BrisalGfx::SpriteBatch::sOffsetY
// static: BrisalGfx::SpriteBatch::sScreenHeight
// static: BrisalGfx::SpriteBatch::sScreenWidth
// static: BrisalGfx::StaticModelBatcher::currentMapObject
// static: BrisalIO::Controller::elapsedFramesDuringEvent
// static: BrisalIO::Controller::inputState
// static: BrisalIO::Controller::repeatTouchDown
// static: BrisalIO::Controller::repeatTouchLeft
// static: BrisalIO::Controller::repeatTouchRight
// static: BrisalIO::Controller::repeatTouchUp
// static: BrisalIO::Controller::sHeld
// static: BrisalIO::Controller::sHeldBefore
// static: BrisalIO::Controller::sKeySource
// static: BrisalIO::Touch::sReader
// static: BrisalMath::(anonymous namespace)::singularWarned()::warned
// static: BrisalVr::VrDrawer::m_bInit
// static: Morva::Common::HostUtil::currentScene
// static: Morva::Common::HostUtil::parents
// static: Morva::Common::HostUtil::result
// static: Morva::Common::HostUtil::sNextRefindId
// static: Morva::Common::HostUtil::sRefinds
// static: Morva::Common::HostUtil::sSceneAsyncOperation
// static: Morva::Common::HostUtil::sSceneBuildIndexList
// static: Morva::Engine::Audio::sInstance
// static: Morva::Engine::FrameStep::sLastElapsed
// static: Morva::Engine::Graphics::commonSvr
// static: Morva::Engine::ModifiedModelInstance::sFogParam
// static: Morva::Engine::Graphics::initialized
// static: Morva::Engine::Graphics::mModelDictionary
// static: Morva::Engine::Graphics::sAddedShaderPath
// static: Morva::Engine::Graphics::sAddedTexturePath
// static: Morva::Engine::Graphics::sCommonPath
// static: Morva::Engine::Graphics::sCommonServerPath
// static: Morva::Engine::Graphics::sGraphicsError
// static: Morva::Engine::Graphics::sInstance
// static: Morva::Engine::Graphics::sSoundError
// static: Morva::Engine::Graphics::sViewportHeight
// static: Morva::Engine::Graphics::sViewportWidth
// static: Morva::Engine::Graphics::svr
// static: Morva::Engine::HostResolution::sCurrentScreenSizeIndex
// static: Morva::Engine::HostResolution::sDisplay
// static: Morva::Engine::HostResolution::sFrameRateList
// static: Morva::Engine::HostResolution::sScreenSizeAspect
// static: Morva::Engine::HostResolution::sScreenSizeList
// static: Morva::Engine::Input::sInstance
// static: Morva::Engine::Touch::sInstance
// static: Morva::Engine::Touch::sHeldByOverlay
// static: ResourceManager::Image::sData
// constant: BrisalGfx::(anonymous namespace)::CONTROLLER_NAME
// constant: BrisalGfx::DynamicMotion::DEFAULT_CLIP_NAME
// constant: BrisalGfx::ModelData::MODELNAME_PREFIX_CLONED
// constant: BrisalGfx::ModelData::MODELNAME_PREFIX_TEMPLATE
// constant: BrisalGfx::ParticleRoot::keywordNumber()::table
// constant: BrisalIO::(anonymous namespace)::keyTable()::table
// constant: BrisalIO::ControllerVirtual::getValue()::kNames
// constant: Morva::Engine::(anonymous namespace)::namesOf()::table
// kept: BrisalGfx::(anonymous namespace)::runtimeSerial()::serial -- texture serials only have to differ within the process
// clang-format on
void resetRunState() {
    Engine::FrameStep::reset();
    Brisal::Entry::setFrameTime(0);
    Engine::HostResolution::reset();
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
    Engine::ModifiedModelInstance::sFogParam = nullptr;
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
    Common::resetDatabaseRunState();
    Platform::resetGraphicsRunState();
}

} // namespace Morva::Host
