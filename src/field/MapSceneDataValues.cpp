// The field's values that the data commands read: the game-over settings, the map's size and
// weather, the keys, the camera and the characters' heights and facings.
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/StartSettings.h"
#include "data/rom/Map.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "host/Input.h"

#include <array>

namespace Morva::Engine {

Common::GameData::GameOverSettings* MapScene::gameOverSettings() {
    return owner && owner->data && owner->data->start ? &owner->data->start->gameOverSettings : nullptr;
}

int MapScene::mapSizeX() {
    return map ? map->Width() : 0;
}

int MapScene::mapSizeY() {
    return map ? map->Height() : 0;
}

int MapScene::mapWeather() {
    return map ? static_cast<int>(map->envEffect) : 0;
}

int MapScene::keyInputState(int key) {
    using K = Input::KeyStates;
    static constexpr std::array<K, 7> keys{K::UP, K::DOWN, K::LEFT, K::RIGHT, K::DECIDE, K::CANCEL, K::DASH};
    const K k =
        key >= 0 && key < static_cast<int>(keys.size()) ? keys[static_cast<std::size_t>(key)] : K::DECIDE;
    if (Input::KeyTest(Input::StateType::TRIGGER, k)) return 2;
    if (Input::KeyTest(Input::StateType::TRIGGER_UP, k)) return -1;
    if (Input::KeyTest(Input::StateType::DIRECT, k)) return 1;
    return 0;
}

float MapScene::characterHeight(const MapCharacter* chr) {
    return chr ? chr->y : 0;
}

} // namespace Morva::Engine
