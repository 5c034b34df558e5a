// The hero command menu, in its least form: decide takes the window's first command on the
// first living monster (or the hero itself), cancel goes back. The full menu with its lists and
// target choice replaces it.
#include "battle/BattleSequenceManager.h"

#include "host/Input.h"

namespace Morva::Engine {

using CommandState = BattleSequenceManager::SelectBattleCommandState;
using CommandType = Common::Rom::BattleCommand::CommandType;

void BattleSequenceManager::UpdateCommandSelect() {
    if (battleCommandState != CommandState::CommandSelect || !commandSelectPlayer) return;
    BattlePlayerData& hero = *commandSelectPlayer;
    if (Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::CANCEL)) {
        battleCommandState = CommandState::CommandCancel;
        return;
    }
    if (!host->isDecideTriggered() || playerBattleCommand.empty()) return;
    Common::Rom::BattleCommand* command = playerBattleCommand.front();
    hero.selectedBattleCommand = command;
    commandTargetSelector->Clear();
    switch (command->type) {
    case CommandType::CHARGE:
        hero.selectedBattleCommandType = BattleCommandType::Charge;
        break;
    case CommandType::GUARD:
        hero.selectedBattleCommandType = BattleCommandType::Guard;
        break;
    case CommandType::ESCAPE:
        hero.selectedBattleCommandType = BattleCommandType::PlayerEscape;
        break;
    case CommandType::BACK:
        hero.selectedBattleCommandType = BattleCommandType::Back;
        break;
    default:
        hero.selectedBattleCommandType = BattleCommandType::Attack;
        for (BattleEnemyData* m : enemyMonsterData)
            if (m->HitPoint > 0) {
                commandTargetSelector->AddBattleCharacter(m);
                commandTargetSelector->SetSelect(m);
                break;
            }
        break;
    }
    battleCommandState = CommandState::CommandEnd;
}

} // namespace Morva::Engine
