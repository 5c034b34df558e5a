/*
 * Plays a battle without a screen, one frame per loop turn, and turns what happens into lines of
 * text. The run picks the party and monsters, hooks a noting viewer and a noting random source
 * into the battle manager, then feeds it keys and updates it until the battle and its closing
 * effect are over. Viewer, random source and loop share one list of lines and one frame counter,
 * so entries stand in the order they happened. The key script comes from a separate parser, whose
 * result the caller puts into the options.
 */
#include "battle/BattleSimulator.h"

#include "battle/PlainBattleViewer.h"
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/rom/Item.h"
#include "data/rom/Monster.h"
#include "host/FrameStep.h"

#include <array>
#include <sstream>

namespace Morva::Engine {

namespace {

using State = BattleSequenceManager::BattleState;
using Result = BattleSequenceManager::BattleResultState;

// Indexed by the numeric value of the state, so the order must match the enum. The size is fixed
// by BattleStateCount: one name too many fails to compile, but one too few leaves a null pointer
// at the end.
constexpr std::array<const char*, BattleSequenceManager::BattleStateCount> kStateNames = {
    "StartFlush",
    "StartFadeOut",
    "StartFadeIn",
    "BattleStart",
    "Wait",
    "PlayerTurnStart",
    "CheckTurnRecoveryStatus",
    "DisplayTurnRecoveryStatus",
    "SelectActivePlayer",
    "CheckCommandSelect",
    "SetPlayerBattleCommand",
    "SelectPlayerBattleCommand",
    "SetPlayerBattleCommandTarget",
    "SetEnemyBattleCommand",
    "ReadyExecuteCommand",
    "ExecuteBattleCommand",
    "SetStatusMessageText",
    "DisplayStatusMessage",
    "DisplayStatusDamage",
    "SetCommandMessageText",
    "DisplayMessageText",
    "SetCommandEffect",
    "DisplayCommandEffect",
    "DisplayDamageText",
    "CheckCommandRecoveryStatus",
    "DisplayCommandRecoveryStatus",
    "CheckBattleCharacterDown1",
    "FadeMonsterImage1",
    "BattleFinishCheck1",
    "ProcessPoisonStatus",
    "CheckBattleCharacterDown2",
    "FadeMonsterImage2",
    "BattleFinishCheck2",
    "Result",
    "PlayerChallengeEscape",
    "PlayerEscapeSuccess",
    "PlayerEscapeFail",
    "MonsterEscape",
    "SetFinishEffect",
    "FinishFadeOut",
    "FinishFadeIn",
};

constexpr std::pair<const char*, Input::KeyStates> kKeyNames[] = {
    {"UP", Input::KeyStates::UP},         {"DOWN", Input::KeyStates::DOWN},
    {"LEFT", Input::KeyStates::LEFT},     {"RIGHT", Input::KeyStates::RIGHT},
    {"DECIDE", Input::KeyStates::DECIDE}, {"CANCEL", Input::KeyStates::CANCEL},
};

const char* resultName(Result r) {
    switch (r) {
    case Result::Standby:
        return "Standby";
    case Result::NonFinish:
        return "NonFinish";
    case Result::Win:
        return "Win";
    case Result::Lose_GameOver:
        return "Lose_GameOver";
    case Result::Lose_Continue:
        return "Lose_Continue";
    case Result::Escape:
        return "Escape";
    case Result::Lose_Advanced_GameOver:
        return "Lose_Advanced_GameOver";
    }
    // Reached by a value outside the enum; the switch has no default.
    return "?";
}

// The seeded generator, writing down every draw.
class NotedRandom : public BattleRandom {
public:
    // Keeps references to the list and the counter, so both must outlive this object. The frame is
    // read at each draw, not copied here.
    NotedRandom(std::uint64_t seed, std::vector<std::string>& lines, const int& frame)
        : random(seed), lines(lines), frame(frame) {}
    int Next(int n) override {
        const int v = random.Next(n);
        lines.push_back("F" + std::to_string(frame) + " roll " + std::to_string(v) + " below " +
                        std::to_string(n));
        return v;
    }
    double NextDouble() override {
        const double v = random.NextDouble();
        std::ostringstream s;
        // The stream rounds to six significant digits, while the caller gets the full value:
        // 0.123456789 is written as 0.123457.
        s << "F" << frame << " roll " << v;
        lines.push_back(s.str());
        return v;
    }

private:
    SeededBattleRandom random;
    std::vector<std::string>& lines;
    const int& frame;
};

// The plain screen, with every message written down.
class NotedViewer : public PlainBattleViewer {
public:
    NotedViewer(std::vector<std::string>& lines, const int& frame)
        : PlainBattleViewer(nullptr), lines(lines), frame(frame) {}
    void SetDisplayMessage(const std::string& text, WindowType windowType) override {
        // The base class gets every call, repeats included; only the written line is held back.
        PlainBattleViewer::SetDisplayMessage(text, windowType);
        // The target prompt is set again every frame; a message is written when it changes.
        if (text == last) return;
        // Only the previous text is remembered: A, A, B, A gives three lines.
        last = text;
        lines.push_back("F" + std::to_string(frame) + " message " + text);
    }

private:
    std::vector<std::string>& lines;
    const int& frame;
    std::string last;
};

// The plain host, on the screen the run asks for.
class SimulatedHost : public BattleHost {
public:
    explicit SimulatedHost(bool battle2D) : battle2D(battle2D) {}
    bool isBattle2D() override { return battle2D; }

private:
    bool battle2D;
};

} // namespace

const char* BattleSimulator::stateName(State state) {
    // A negative value becomes a huge unsigned one, so the single comparison below covers both
    // ends.
    const auto i = static_cast<std::size_t>(state);
    return i < kStateNames.size() ? kStateNames[i] : "?";
}

// One bad part rejects the whole list, while empty parts are skipped, so a trailing comma does no
// harm. In "DECIDE@120+20" the name is "DECIDE", the text after the @ is "120+20" and plus is 3,
// giving frame 120 and period 20.
std::optional<std::vector<BattleSimulator::KeyPress>> BattleSimulator::parseKeys(const std::string& text) {
    std::vector<KeyPress> keys;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        if (part.empty()) continue;
        const auto at = part.find('@');
        if (at == std::string::npos) return std::nullopt;
        KeyPress press;
        const std::string name = part.substr(0, at);
        bool known = false;
        for (const auto& [keyName, key] : kKeyNames)
            if (name == keyName) press.key = key, known = true;
        if (!known) return std::nullopt;
        const std::string when = part.substr(at + 1);
        const auto plus = when.find('+');
        // stoi throws when there are no digits or the number does not fit an int; both count as
        // unreadable.
        try {
            std::size_t used = 0;
            press.frame = std::stoi(when.substr(0, plus), &used);
            // stoi stops at the first character that is not a digit, so the count of characters
            // used must reach the plus or the end. "12x" uses 2 of 3 and is refused.
            if (used != (plus == std::string::npos ? when.size() : plus)) return std::nullopt;
            if (plus != std::string::npos) {
                press.period = std::stoi(when.substr(plus + 1), &used);
                if (used != when.size() - plus - 1) return std::nullopt;
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // Frame 0 is accepted, but the run counts from 1, so such a press acts only through its
        // period: 0+20 presses at 20, 40 and so on.
        if (press.frame < 0 || press.period < 0) return std::nullopt;
        keys.push_back(press);
    }
    return keys;
}

BattleSimulator::Run BattleSimulator::run(Common::Catalog& catalog, const Options& options) {
    Run out;
    int frame = 0;
    // Holds the start party when the caller gives none, so it has to live as long as the manager
    // that uses the party.
    Common::GameData::GameDataManager data;
    Common::GameData::Party* party = options.party;
    if (!party) {
        data.inititalize(catalog);
        party = data.party.get();
    }
    std::vector<Common::Guid> monsters;
    for (const std::string& name : options.monsters) {
        if (auto* m = catalog.getItemFromName<Common::Rom::Monster>(name))
            monsters.push_back(m->guId);
        else
            out.lines.push_back("no monster named " + name);
    }
    // Named monsters come first, then these in their given order; nothing is looked up here.
    monsters.insert(monsters.end(), options.monsterGuids.begin(), options.monsterGuids.end());

    BattleSequenceManager manager(&catalog, party);
    SimulatedHost host(options.battle2D);
    manager.host = &host;
    NotedViewer viewer(out.lines, frame);
    manager.viewer = &viewer;
    manager.commandTargetSelector = &viewer.commandTargetSelector;
    manager.battleRandom = std::make_unique<NotedRandom>(options.seed, out.lines, frame);
    Input::Initialize(nullptr);
    // Each update counts as a sixtieth of a second however fast the loop runs, so timing does not
    // depend on the machine.
    FrameStep::setElapsed(1.0f / 60.0f);

    // The frame is still 0, so whatever the manager draws or shows while starting is marked F0.
    manager.BattleStart(party, monsters, nullptr, options.escapeAvailable, options.gameoverOnLose,
                        options.layout ? &*options.layout : nullptr);
    auto noteState = [&] {
        const std::string line = "F" + std::to_string(frame) + " " + stateName(manager.GetBattleState());
        out.lines.push_back(line);
        out.states.push_back(line);
    };
    // The loop notes only changes, so the first state is written here.
    noteState();
    // Frames count from 1, so frameKeys[0] belongs to frame 1, and frames past the end of the list
    // add nothing. Scripted presses are joined to these with a bitwise or: frame 120 with period
    // 20 presses at 120, 140, 160.
    auto keysAt = [&](int f) {
        auto keys = f - 1 < static_cast<int>(options.frameKeys.size())
                        ? options.frameKeys[static_cast<std::size_t>(f - 1)]
                        : Input::KeyStates::NONE;
        for (const KeyPress& k : options.keys)
            if (f == k.frame || (k.period > 0 && f > k.frame && (f - k.frame) % k.period == 0))
                keys = keys | k.key;
        return keys;
    };
    // The result can be set before the closing fade has run, so the loop also waits for the effect
    // to end. maxFrames stops a battle that never finishes, for example when no key answers a
    // menu.
    while (frame < options.maxFrames &&
           (manager.BattleResult == Result::NonFinish || manager.IsPlayingBattleEffect)) {
        frame += 1;
        Input::ChangeInput(keysAt(frame));
        const State before = manager.GetBattleState();
        manager.Update();
        // The state is compared once per update, so one entered and left within a single update
        // would not be written.
        if (manager.GetBattleState() != before) noteState();
    }
    std::ostringstream outcome;
    // A run cut off by maxFrames while still undecided reports NonFinish.
    outcome << "F" << frame << " outcome " << resultName(manager.BattleResult);
    if (manager.BattleResult == Result::Win) {
        outcome << " exp " << manager.GetExp << " money " << manager.DropMoney << " drops";
        for (const Common::Rom::Item* item : manager.DropItems)
            outcome << " " << item->name;
    }
    for (const BattlePlayerData* hero : manager.playerData)
        outcome << " | " << hero->Name << " " << hero->HitPoint << "/" << hero->MaxHitPoint();
    out.outcome = outcome.str();
    out.lines.push_back(out.outcome);
    manager.ReleaseImageData();
    Input::reset();
    return out;
}

} // namespace Morva::Engine
