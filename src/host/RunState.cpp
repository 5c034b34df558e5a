#include "host/RunState.h"

#include "data/RunState.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/Controller.h"
#include "host/adapter/Font.h"
#include "host/adapter/Render.h"
#include "host/adapter/SpriteBatch.h"
#include "host/adapter/Texture.h"
#include "platform/GraphicsRunState.h"
#include "publisher/RunState.h"

namespace Morva::Host {

void resetRunState() {
    BrisalMath::Matrix4::resetSingularWarning();
    // The services first: their images give their shares back to the texture table.
    Engine::Audio::reset();
    Engine::Touch::reset();
    Engine::Input::reset();
    BrisalIO::Controller::reset();
    Engine::Graphics::reset();
    BrisalGfx::SpriteBatch::reset();
    BrisalGfx::Render::reset();
    BrisalGfx::Texture::resetShared();
    BrisalGfx::Font::resetDefaultFont();
    // The publisher's objects go before the host engine's scenes and store they stand on.
    com::varnok::playforge::resetRunState();
    Common::resetRunState();
    Platform::resetGraphicsRunState();
}

} // namespace Morva::Host
