// Plays a plan through a game headless and writes what it pressed as a recording for `--input`:
//   path_record GAME PLAN OUT [--seed S] [--trace]
// The game boots and steps exactly as `morva GAME --headless --seed S --input OUT` plays it (work-
// counted slices, sound on the frame clock, 1/60 s a frame), so the recording replays the same
// run. The plan is goal-directed, so that it survives changes of content: each line waits for a
// state of the game rather than a frame. A line that does not reach its goal within its frame
// limit stops the tool with the line, the frame and what the game showed (exit status 1).
//
// Plan lines (blank lines and '#' comments are skipped; "until GOAL" lines take "within N"):
//   wait GOAL                  steps frames until GOAL holds
//   press KEY [N]              taps KEY (held 4 frames) N times (1 by default)
//   press KEY until GOAL [every N]  taps KEY every N frames (15 by default) until GOAL holds
//   walk DIR N                 N cells Up, Down, Left or Right, one at a time; a random battle on
//                              the way is fought (decide presses) and the walk goes on after it
//   goto X Z                   walks to cell (X, Z): along the row first, then the column
//   roam DIR DIR [N]           N cells (3) one way and back again until a battle starts
//   hold KEY N                 holds KEY down for N frames
//   lose DIR DIR               roams one cell each way and fights until a battle is lost
//   face DIR                   taps DIR without leaving the cell
//   fight                      decide every 15 frames until the battle ends (or the game is over)
//   choose TEXT                the option of the shown choice that contains TEXT
//   pick NAME                  the cursor of the shop's list or of the pause menu's items down to
//                              NAME, and decide
//   erase                      cancel on the text-entry screen until its text is empty
//   type TEXT                  the on-screen keyboard's keys for TEXT, one character at a time
//   enter                      the text-entry screen's end key
//   frames N                   N frames without input
//   show                       prints what the game shows (for writing a plan)
//   checkpoint NAME            writes "# checkpoint FRAME NAME" (FRAME: the frame just played)
// GOAL is one of: idle (the field on a map with no window open, the hero standing, no map change
// and no battle), title (the title's menu taking input), scene LOGO|TITLE|MAP, map NAME, message
// TEXT (a shown message containing TEXT), choice, shop [STATE] (the shop's window state: 2 its
// menu, 5 the goods, 8 the number to trade), menu STATE (the pause menu's state, e.g.
// MAIN, ITEM, STATUS, SAVE), entry (the text-entry screen), battle, command (the battle waiting
// for a command), result (the battle's result), gameover, continue (the title's slot list).
// --trace prints every plan line as it starts, with the frame.
#include "battle/BattleSequenceManager.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "game/EntryScene.h"
#include "game/GameMain.h"
#include "game/HostEntry.h"
#include "game/RunState.h"
#include "host/HostResolution.h"
#include "platform/AudioDevice.h"
#include "platform/GraphicsDevice.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "platform/Random.h"
#include "publisher/PlayforgeHost.h"
#include "ui/ChoicesWindow.h"
#include "ui/InputStringWindow.h"
#include "ui/ItemList.h"
#include "ui/MenuController.h"
#include "ui/MessageWindow.h"
#include "ui/ShopWindow.h"
#include "ui/TitleScene.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace Morva;
using Engine::GameMain;
using Engine::MapScene;

namespace {

constexpr int kHold = 4;        // frames a tapped key is held
constexpr int kGap = 2;         // frames after a tap before the next one
constexpr int kEvery = 15;      // frames between presses of "until" lines and of a fight
constexpr int kLimit = 3000;    // frames a line may take unless it says "within N"
constexpr int kStepLimit = 120; // frames one cell of a walk may take
constexpr int kIdleFrames = 8;  // frames in a row the field must stay idle to count as idle

struct PlanError {
    std::string what;
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

int number(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) throw PlanError{"not a number: " + text};
    return value;
}

// The rest of the line after its first `skip` words, as written.
std::string rest(const std::string& line, int skip) {
    size_t at = 0;
    for (int i = 0; i < skip; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

bool idle(const MapScene& f);

// ---- The game, stepped as a headless run of the program steps it ----

class Run {
public:
    Run(const std::string& game, std::uint64_t seed, std::ofstream& out) : out_(out) {
        Platform::Random::setDefaultSeed(seed);
        Platform::GraphicsOptions options;
        options.headless = true;
        device_ = Platform::GraphicsDevice::create(options);
        audio_ = Platform::AudioDevice::openLoopback();
        storeFile_ = fs::temp_directory_path() / ("morva-path-record-" + std::to_string(::getpid()) + ".db");
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(storeFile_.string() + suffix);
        store_.open(storeFile_.string());
        com::varnok::playforge::PlayforgeHost::setKeyValueStore(&store_);
        Engine::HostResolution::setDisplay(&display_);
        GameMain::setProcessArguments({});
        MapScene::countWorkInsteadOfTime(10000);
        Host::loadEntryScene({game, std::nullopt});
    }
    ~Run() {
        Platform::InputDevices::reset();
        Game::resetRunState();
        store_.close();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(storeFile_.string() + suffix);
    }
    bool hasDevice() const { return device_ != nullptr; }

    // One frame; the events given before it belong to it.
    void tick() {
        Host::updateFrame(1.0f / 60.0f);
        device_->beginFrame();
        Host::drawFrame(device_->frame());
        Platform::OverlayQueue queue;
        Host::overlayFrame(queue, 960, 540);
        Host::endFrame();
        ++frame_;
        MapScene* f = field();
        idleFrames_ = f && idle(*f) ? idleFrames_ + 1 : 0;
    }
    // Frames in a row the field has been idle: a script that starts right after another one
    // leaves it idle for a frame or two only.
    int idleFrames() const { return idleFrames_; }
    void key(const std::string& name, bool down) {
        Platform::InputEvent e;
        e.frame = static_cast<std::uint64_t>(frame_);
        e.device = Platform::InputEvent::Device::Key;
        e.state = down ? Platform::InputEvent::State::Down : Platform::InputEvent::State::Up;
        e.name = name;
        Platform::InputDevices::apply(e);
        out_ << Platform::InputRecording::format(e) << '\n';
    }
    void tap(const std::string& name) {
        key(name, true);
        ticks(kHold);
        key(name, false);
        ticks(kGap);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            tick();
    }
    void comment(const std::string& text) { out_ << "# " << text << '\n'; }
    int frame() const { return frame_; }

    GameMain* game() const { return Engine::HostEntry::game(); }
    MapScene* field() const {
        GameMain* g = game();
        return g && g->getScenes() == GameMain::Scenes::MAP ? g->mapScene.get() : nullptr;
    }

private:
    std::ofstream& out_;
    std::unique_ptr<Platform::GraphicsDevice> device_;
    std::unique_ptr<Platform::AudioDevice> audio_;
    Engine::FixedDisplay display_;
    fs::path storeFile_;
    Platform::KeyValueStore store_;
    int frame_ = 0;
    int idleFrames_ = 0;
};

// ---- What the game shows ----

std::string shownMessage(const MapScene& f) {
    return f.messageWindow && f.messageWindow->isVisible() ? f.messageWindow->curMessage.text : std::string();
}

bool inBattle(const MapScene& f) {
    return f.isBattle || f.isBattleLoading;
}

bool idle(const MapScene& f) {
    const Engine::MapCharacter* hero = f.GetHero();
    return f.map && !f.isLoading && hero && !hero->IsMoving() && !inBattle(f) && !f.isGameOver &&
           !f.playerLocked.isLocked() && !f.isMapChangeReserved() && !f.IsMapChangedFrame &&
           Engine::MenuController::state == Engine::MenuController::State::HIDE &&
           !f.messageWindow->isVisible() && !f.choicesWindow->IsActive() && !f.shopWindow->IsVisible() &&
           !(f.textEntry && f.textEntry->isVisible());
}

const char* sceneName(GameMain::Scenes s) {
    switch (s) {
    case GameMain::Scenes::LOGO:
        return "LOGO";
    case GameMain::Scenes::TITLE:
        return "TITLE";
    case GameMain::Scenes::MAP:
        return "MAP";
    case GameMain::Scenes::BATTLE_TEST:
        return "BATTLE_TEST";
    default:
        return "NONE";
    }
}

const char* const kMenuStates[] = {"HIDE",           "MAIN",        "ITEM",  "ITEMTARGET",  "SKILL",
                                   "SKILLLIST",      "SKILLTARGET", "EQUIP", "EQUIPLIST",   "EQUIPITEMLIST",
                                   "STATUS",         "STATUSLIST",  "SAVE",  "SAVE_DIRECT", "ASKSAVE",
                                   "ASKSAVE_DIRECT", "LOAD",        "EXIT",  "CONFIG"};

// One line of what the game shows, for the failure message and the trace.
std::string describe(const Run& run) {
    std::ostringstream s;
    GameMain* g = run.game();
    if (!g) return "no game";
    s << "scene " << sceneName(g->getScenes());
    if (g->getScenes() == GameMain::Scenes::TITLE && g->titleScene)
        s << " (title state " << int(g->titleScene->state) << ")";
    if (MapScene* f = run.field()) {
        if (f->map) s << ", map \"" << f->map->name << "\"";
        if (const Engine::MapCharacter* hero = f->GetHero())
            s << ", hero on (" << int(hero->x) << ", " << int(hero->z) << ")"
              << (hero->IsMoving() ? " moving" : "");
        if (inBattle(*f))
            s << ", battle state " << int(f->battleSequenceManager->battleState) << " (result "
              << int(f->battleSequenceManager->BattleResult) << (f->isBattle ? "" : ", loading") << ")";
        if (f->isGameOver) s << ", game over";
        if (f->playerLocked.isLocked()) s << ", player locked";
        const std::string text = shownMessage(*f);
        if (!text.empty()) s << ", message [" << text << "]";
        if (f->choicesWindow->IsActive()) s << ", a choice";
        if (f->shopWindow->IsVisible()) {
            s << ", the shop in state " << int(f->shopWindow->getWndowState());
            if (const auto* item = f->shopWindow->itemList ? f->shopWindow->itemList->selectedItem : nullptr)
                s << " on \"" << item->name << "\"";
        }
        if (f->textEntry && f->textEntry->isVisible())
            s << ", text entry [" << f->textEntry->GetInputString() << "]";
    }
    s << ", menu " << kMenuStates[int(Engine::MenuController::state)];
    if (g->data && g->data->party) {
        const Common::GameData::Party& party = *g->data->party;
        s << "; " << party.GetMoney() << " G";
        for (const auto& member : party.members)
            if (member->rom)
                s << ", " << party.getHeroName(member->rom->guId) << " level " << member->level << " HP "
                  << member->hitpoint << "/" << member->maxHitpoint;
        for (const auto& stack : party.items)
            if (stack.item) s << ", " << stack.num << " " << stack.item->name;
    }
    const std::string saved = Common::GameData::GameDataManager::LoadDate(0);
    if (!saved.empty()) s << "; slot 1 saved " << saved;
    return s.str();
}

// A goal of the plan as a test of the game's state.
std::function<bool(const Run&)> goal(const std::vector<std::string>& w, const std::string& line, size_t at) {
    if (at >= w.size()) throw PlanError{"a goal is missing"};
    const std::string& g = w[at];
    const std::string arg = at + 1 < w.size() ? w[at + 1] : std::string();
    auto onField = [](auto test) {
        return [test](const Run& r) {
            MapScene* f = r.field();
            return f && test(*f);
        };
    };
    if (g == "idle") return [](const Run& r) { return r.idleFrames() >= kIdleFrames; };
    if (g == "title")
        return [](const Run& r) {
            GameMain* m = r.game();
            return m && m->getScenes() == GameMain::Scenes::TITLE && m->titleScene &&
                   m->titleScene->state == Engine::TitleScene::State::TITLE &&
                   !m->titleScene->titleDrawer.IsPlayAnimation();
        };
    if (g == "continue")
        return [](const Run& r) {
            GameMain* m = r.game();
            return m && m->getScenes() == GameMain::Scenes::TITLE && m->titleScene &&
                   m->titleScene->state == Engine::TitleScene::State::CONTINUE;
        };
    if (g == "scene")
        return [arg](const Run& r) { return r.game() && arg == sceneName(r.game()->getScenes()); };
    if (g == "map") {
        const std::string name = rest(line, int(at) + 1);
        return onField([name](MapScene& f) { return f.map && f.map->name == name && !f.isLoading; });
    }
    if (g == "message") {
        const std::string text = rest(line, int(at) + 1);
        return onField([text](MapScene& f) { return shownMessage(f).find(text) != std::string::npos; });
    }
    if (g == "choice") return onField([](MapScene& f) { return f.choicesWindow->IsActive(); });
    if (g == "shop" && !arg.empty() && arg != "within") {
        const int state = number(arg);
        return onField([state](MapScene& f) { return int(f.shopWindow->getWndowState()) == state; });
    }
    if (g == "shop") return onField([](MapScene& f) { return f.shopWindow->IsVisible(); });
    if (g == "entry") return onField([](MapScene& f) { return f.textEntry && f.textEntry->isVisible(); });
    if (g == "menu") {
        for (int i = 0; i < int(std::size(kMenuStates)); ++i)
            if (arg == kMenuStates[i])
                return [i](const Run&) { return int(Engine::MenuController::state) == i; };
        throw PlanError{"no menu state " + arg};
    }
    if (g == "battle") return onField([](MapScene& f) { return f.isBattle; });
    if (g == "command")
        return onField([](MapScene& f) {
            return f.isBattle && f.battleSequenceManager->battleState ==
                                     Engine::BattleSequenceManager::BattleState::SelectPlayerBattleCommand;
        });
    if (g == "result")
        return onField([](MapScene& f) {
            return f.isBattle &&
                   f.battleSequenceManager->battleState == Engine::BattleSequenceManager::BattleState::Result;
        });
    if (g == "gameover") return onField([](MapScene& f) { return f.isGameOver; });
    throw PlanError{"no goal " + g};
}

// ---- The plan ----

class Player {
public:
    explicit Player(Run& run, bool trace) : run_(run), trace_(trace) {}

    void line(const std::string& text) {
        line_ = text;
        const std::vector<std::string> w = words(text);
        if (w.empty() || w[0][0] == '#') return;
        if (trace_) std::fprintf(stderr, "%d: %s\n", run_.frame(), text.c_str());
        const std::string& op = w[0];
        const size_t until = std::find(w.begin(), w.end(), "until") - w.begin();
        int within = kLimit;
        if (auto it = std::find(w.begin(), w.end(), "within"); it != w.end() && it + 1 != w.end())
            within = number(*(it + 1));
        if (op == "wait") {
            waitFor(goal(w, text, 1), within);
        } else if (op == "press" && until < w.size()) {
            int every = kEvery;
            if (auto it = std::find(w.begin(), w.end(), "every"); it != w.end() && it + 1 != w.end())
                every = number(*(it + 1));
            pressUntil(w.at(1), goal(w, text, until + 1), every, within, w.at(until + 1) == "idle");
        } else if (op == "press") {
            const int n = w.size() > 2 ? number(w[2]) : 1;
            for (int i = 0; i < n; ++i)
                run_.tap(w.at(1));
        } else if (op == "walk") {
            walk(w.at(1), w.size() > 2 ? number(w[2]) : 1);
        } else if (op == "goto") {
            const int x = number(w.at(1)), z = number(w.at(2));
            waitFor([](const Run& r) { return r.idleFrames() > 0; }, kLimit);
            const Engine::MapCharacter* hero = run_.field()->GetHero();
            const int dx = x - int(hero->x), dz = z - int(hero->z);
            walk(dx < 0 ? "Left" : "Right", std::abs(dx));
            walk(dz < 0 ? "Up" : "Down", std::abs(dz));
        } else if (op == "roam") {
            roam(w.at(1), w.at(2), w.size() > 3 ? number(w[3]) : 3);
        } else if (op == "hold") {
            run_.key(w.at(1), true);
            run_.ticks(number(w.at(2)));
            run_.key(w.at(1), false);
            run_.tick();
        } else if (op == "lose") {
            // Battles on the way are fought until one is lost.
            for (int i = 0;; ++i) {
                if (i > 20) fail("no battle was lost");
                roam(w.at(1), w.at(2), 1);
                fight(kLimit * 4);
                if (run_.field() && run_.field()->isGameOver) break;
            }
        } else if (op == "face") {
            run_.tap(direction(w.at(1)).key);
            waitFor([](const Run& r) { return r.idleFrames() > 0; }, within);
        } else if (op == "fight") {
            fight(within == kLimit ? kLimit * 4 : within);
        } else if (op == "erase") {
            pressUntil(
                "X",
                [](const Run& r) {
                    MapScene* f = r.field();
                    return f && f->textEntry && f->textEntry->GetInputString().empty();
                },
                kHold + kGap + 2, within);
        } else if (op == "type") {
            for (char16_t c : rest(text, 1))
                typeKey([c](const Engine::InputObject& o) {
                    return o.GetInputState() == Engine::InputObject::InputType::CHARACTER &&
                           o.GetCharacter() == c;
                });
        } else if (op == "enter") {
            typeKey([](const Engine::InputObject& o) {
                return o.GetInputState() == Engine::InputObject::InputType::END;
            });
        } else if (op == "choose") {
            choose(rest(text, 1), within);
        } else if (op == "pick") {
            pick(rest(text, 1));
        } else if (op == "frames") {
            run_.ticks(number(w.at(1)));
        } else if (op == "show") {
            std::fprintf(stderr, "%d: %s\n", run_.frame(), describe(run_).c_str());
        } else if (op == "checkpoint") {
            run_.comment("checkpoint " + std::to_string(run_.frame() - 1) + " " + w.at(1));
        } else {
            throw PlanError{"no such step: " + op};
        }
    }

private:
    struct Direction {
        const char* key;
        int dx, dz;
    };
    static Direction direction(const std::string& name) {
        if (name == "Up") return {"Up", 0, -1};
        if (name == "Down") return {"Down", 0, 1};
        if (name == "Left") return {"Left", -1, 0};
        if (name == "Right") return {"Right", 1, 0};
        throw PlanError{"no direction " + name};
    }

    [[noreturn]] void fail(const std::string& why) const {
        throw PlanError{why + " at frame " + std::to_string(run_.frame()) + "; the game shows " +
                        describe(run_)};
    }

    void waitFor(const std::function<bool(const Run&)>& done, int limit) {
        for (int i = 0; !done(run_); ++i) {
            if (i >= limit) fail("the goal was not reached in " + std::to_string(limit) + " frames");
            run_.tick();
        }
    }

    // toIdle: pressing until the field is idle, so no press on a field that is idle already.
    void pressUntil(const std::string& key, const std::function<bool(const Run&)>& done, int every, int limit,
                    bool toIdle = false) {
        const int start = run_.frame();
        while (!done(run_)) {
            if (run_.frame() - start >= limit)
                fail("pressing " + key + " did not reach the goal in " + std::to_string(limit) + " frames");
            if (toIdle && run_.idleFrames() > 0) {
                // Nothing on screen takes the key: a press would talk to what the hero faces.
                run_.tick();
                continue;
            }
            run_.key(key, true);
            for (int i = 0; i < every && !done(run_); ++i) {
                run_.tick();
                if (i + 1 == kHold) run_.key(key, false);
            }
            if (every <= kHold || done(run_)) {
                run_.key(key, false);
                run_.tick();
            }
        }
    }

    // Decide every kEvery frames until the battle has ended; no press once the game is over, as
    // a decide on the game-over picture goes on to the title.
    void fight(int limit) {
        const int start = run_.frame();
        auto over = [](const Run& r) {
            MapScene* f = r.field();
            return !f || !inBattle(*f) || f->isGameOver;
        };
        while (!over(run_)) {
            if (run_.frame() - start >= limit) fail("the battle did not end");
            run_.key("Z", true);
            run_.ticks(kHold);
            run_.key("Z", false);
            for (int i = kHold; i < kEvery && !over(run_); ++i)
                run_.tick();
            if (trace_ && run_.field()) {
                const int state = int(run_.field()->battleSequenceManager->battleState);
                if (state != lastState_) std::fprintf(stderr, "%d: battle state %d\n", run_.frame(), state);
                lastState_ = state;
            }
        }
    }

    // Back and forth, `cells` one way and as many back, until a battle starts (left to the plan).
    void roam(const std::string& there, const std::string& back, int cells) {
        for (int i = 0; i < 400; ++i) {
            if (walk(i / cells % 2 ? back : there, 1, true)) return;
        }
        fail("no battle came while roaming");
    }

    // True when a battle started and stopAtBattle left it to the plan.
    bool walk(const std::string& dirName, int cells, bool stopAtBattle = false) {
        const Direction d = direction(dirName);
        for (int done = 0; done < cells;) {
            waitFor([](const Run& r) { return r.idleFrames() > 0; }, kLimit);
            const Engine::MapCharacter* hero = run_.field()->GetHero();
            const int tx = int(hero->x) + d.dx, tz = int(hero->z) + d.dz;
            bool arrived = false;
            for (int attempt = 0; attempt < 2 && !arrived; ++attempt) {
                run_.tap(d.key);
                for (int i = 0; i < kStepLimit; ++i) {
                    MapScene* f = run_.field();
                    if (f && inBattle(*f)) break;
                    if (f && f->GetHero() && !f->GetHero()->IsMoving()) {
                        arrived = int(f->GetHero()->x) == tx && int(f->GetHero()->z) == tz;
                        break;
                    }
                    run_.tick();
                }
                MapScene* f = run_.field();
                if (f && inBattle(*f) && stopAtBattle) return true;
                if (f && inBattle(*f)) {
                    // A random battle: fight it, then go on from where the hero stands.
                    run_.comment("a battle at frame " + std::to_string(run_.frame()));
                    fight(kLimit * 4);
                    if (run_.field() && run_.field()->isGameOver) fail("the walk's battle was lost");
                    arrived = f->GetHero() && int(f->GetHero()->x) == tx && int(f->GetHero()->z) == tz;
                    break;
                }
            }
            MapScene* f = run_.field();
            if (f && f->GetHero() && int(f->GetHero()->x) == tx && int(f->GetHero()->z) == tz) {
                ++done;
            } else if (!arrived && f && !inBattle(*f) && idle(*f)) {
                fail("the hero could not step " + dirName + " to (" + std::to_string(tx) + ", " +
                     std::to_string(tz) + ")");
            }
        }
        return false;
    }

    // Waits for the choice to take keys, moves its cursor down to the option containing `text`
    // and decides.
    void choose(const std::string& text, int limit) {
        waitFor(
            [](const Run& r) {
                MapScene* f = r.field();
                return f &&
                       f->choicesWindow->getWindowState() == Engine::ChoicesWindow::WindowState::SHOW_CHOICES;
            },
            limit);
        const Engine::ChoicesWindow& c = *run_.field()->choicesWindow;
        for (int i = 0; c.choices.at(size_t(c.nowSelected)).find(text) == std::string::npos; ++i) {
            if (i >= int(c.choices.size())) fail("the choice has no option " + text);
            run_.tap("Down");
        }
        run_.tap("Z");
    }

    // Moves the cursor of the shop's list, or of the pause menu's item list, down to the item of
    // that name and decides.
    void pick(const std::string& name) {
        auto on = [&] {
            MapScene* f = run_.field();
            if (!f) return false;
            const Common::Rom::Item* item = nullptr;
            if (f->shopWindow->IsVisible() && f->shopWindow->itemList)
                item = f->shopWindow->itemList->selectedItem;
            else if (Engine::MenuController::state == Engine::MenuController::State::ITEM &&
                     f->menuWindow->itemList)
                item = f->menuWindow->itemList->selectedItem;
            return item && item->name == name;
        };
        // The shop lists one item a row; the pause menu two a row, in reading order.
        const char* next = run_.field() && run_.field()->shopWindow->IsVisible() ? "Down" : "Right";
        for (int i = 0; !on(); ++i) {
            if (i > 40) fail("the list has no " + name);
            run_.tap(next);
        }
        run_.tap("Z");
    }

    // Moves the keyboard's highlight to the first key that `wanted` accepts and decides it.
    void typeKey(const std::function<bool(const Engine::InputObject&)>& wanted) {
        MapScene* f = run_.field();
        if (!f || !f->textEntry || !f->textEntry->isVisible()) fail("no text-entry screen");
        const Engine::InputWindow& k = f->textEntry->inputWindow;
        int row = -1, column = -1;
        for (int r = 0; r < k.rowCount() && row < 0; ++r)
            for (int c = 0; c < k.rowWidth(); ++c)
                if (wanted(k.cellAt(r, c))) {
                    row = r;
                    column = c;
                    break;
                }
        if (row < 0) fail("the keyboard's page has no such key");
        for (int i = 0; k.selectingRow != row || k.selectingColumn != column; ++i) {
            if (i > 40) fail("the keyboard's highlight did not reach its key");
            if (k.selectingRow != row)
                run_.tap(k.selectingRow < row ? "Down" : "Up");
            else
                run_.tap(k.selectingColumn < column ? "Right" : "Left");
        }
        run_.tap("Z");
    }

    Run& run_;
    bool trace_;
    std::string line_;
    int lastState_ = -1;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> plain;
    std::uint64_t seed = 29;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--trace")
            trace = true;
        else
            plain.push_back(a);
    }
    if (plain.size() != 3) {
        std::fprintf(stderr, "usage: path_record GAME PLAN OUT [--seed S] [--trace]\n");
        return 2;
    }
    std::ifstream planFile(plain[1]);
    if (!planFile) {
        std::fprintf(stderr, "path_record: cannot read %s\n", plain[1].c_str());
        return 2;
    }
    std::ofstream out(plain[2]);
    if (!out) {
        std::fprintf(stderr, "path_record: cannot write %s\n", plain[2].c_str());
        return 2;
    }
    Platform::Log::setSink([](Platform::LogLevel level, std::string_view message) {
        if (level == Platform::LogLevel::Error || std::getenv("MORVA_PATH_LOG"))
            std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
    });
    out << "# Made by path_record from " << fs::path(plain[1]).filename().string() << " (seed " << seed
        << "); refresh it with the tool, not by hand.\n";
    Run run(plain[0], seed, out);
    if (!run.hasDevice()) {
        std::fprintf(stderr, "path_record: no headless graphics device\n");
        return 1;
    }
    Player player(run, trace);
    int number = 0;
    for (std::string line; std::getline(planFile, line);) {
        ++number;
        try {
            player.line(line);
        } catch (const PlanError& e) {
            std::fprintf(stderr, "path_record: %s line %d \"%s\": %s\n", plain[1].c_str(), number,
                         line.c_str(), e.what.c_str());
            out.close();
            return 1;
        }
    }
    std::printf("path_record: %d frames, the last one %d\n", run.frame(), run.frame() - 1);
    return 0;
}
