#include "field/MapCharacter.h"

namespace Morva::Engine {

void MapCharacter::setDirection(int dir, bool /*immediate*/, bool /*force*/) {
    if (dir >= DIR_UP && dir <= DIR_RIGHT) mDirection = dir;
}

} // namespace Morva::Engine
