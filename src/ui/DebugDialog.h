#pragma once
// The test-play debug dialog of the building tool's desktop player. This platform has none:
// an instance can be made (invisible), and every other operation logs "not implemented" and does
// nothing (the questions answer false).
namespace Morva::Common::GameData {
class GameDataManager;
}

namespace Morva::Engine {

class MapScene;

class DebugDialog {
public:
    DebugDialog() = default;

    void LoadGameData(Common::GameData::GameDataManager* data);
    void Show();
    void Activate();
    void Close();
    void Dispose();
    void UpdatePartyData();
    void UpdateEventSwitch();
    void UpdateVariable();
    bool IsUpdatePartyData();
    bool IsUpdateEventSwitch();
    bool IsUpdateVariable();
    void SetMapScene(MapScene* scene);

    float x = 0;
    float y = 0;
    float z = 0;
    bool Visible = false;
};

} // namespace Morva::Engine
