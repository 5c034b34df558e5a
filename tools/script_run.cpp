// Plays one event of a game against its database on a headless field, and prints what changed:
//   script_run GAME MAP EVENT [PAGE] [--at X,Z] [--choose N] [--frames N] [--seed S]
// GAME is a game folder or zip (the demo: build/demo); MAP and EVENT are a record's name or GUID;
// PAGE counts the event's pages from 1 (1 when left out). The game boots into a new game as the
// program does, the field changes to MAP with the hero on (X, Z) (by default the cell south of
// the event, or north of it on the map's last row, facing it), and the page's script runs alone: no other
// event's script runs while it does. Decide is pressed for the player every 20 frames while the script runs,
// so that its messages go on; a choice is answered with option N (counted from 0, default 0).
//
// Each frame in which something happened is printed: the lines the script ran (line number and
// command kind), the switches, variables and string variables that changed (game-wide and the
// events' own), the party (members, HP and MP, level, money, items) and the map. The run ends when
// the script ends, when the map change drops it, or after the frame limit (600): exit status 0
// when the script ended or was dropped by a map change, 3 when it still ran at the limit, 1 when
// the game, map, event or page cannot be found, 2 for bad arguments.
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Event.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "data/rom/Script.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "game/EntryScene.h"
#include "game/GameMain.h"
#include "game/HostEntry.h"
#include "game/RunState.h"
#include "host/HostResolution.h"
#include "platform/InputDevices.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "platform/Random.h"
#include "publisher/PlayforgeHost.h"
#include "script/ScriptRunner.h"
#include "ui/ChoicesWindow.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace Morva;
using Common::Guid;
using Engine::GameMain;
using Engine::MapScene;
using Engine::ScriptRunner;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDecideEvery = 20;

void usage() {
    std::fprintf(stderr, "usage: script_run GAME MAP EVENT [PAGE] [--at X,Z] [--choose N] [--frames N] "
                         "[--seed S]\n");
}

struct Options {
    std::string game, map, event;
    int page = 1;
    std::optional<std::pair<int, int>> at;
    int choose = 0;
    int frames = 600;
    std::uint64_t seed = 1;
};

template <class T> bool parseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    std::vector<std::string_view> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--at" && hasValue) {
            const std::string_view v = argv[++i];
            const auto comma = v.find(',');
            int x = 0, z = 0;
            if (comma == std::string_view::npos || !parseNumber(v.substr(0, comma), x) ||
                !parseNumber(v.substr(comma + 1), z))
                return std::nullopt;
            o.at = std::make_pair(x, z);
        } else if (a == "--choose" && hasValue) {
            if (!parseNumber(std::string_view(argv[++i]), o.choose) || o.choose < 0) return std::nullopt;
        } else if (a == "--frames" && hasValue) {
            if (!parseNumber(std::string_view(argv[++i]), o.frames) || o.frames < 1) return std::nullopt;
        } else if (a == "--seed" && hasValue) {
            if (!parseNumber(std::string_view(argv[++i]), o.seed)) return std::nullopt;
        } else if (a.starts_with("--")) {
            return std::nullopt;
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() < 3 || plain.size() > 4) return std::nullopt;
    o.game = plain[0];
    o.map = plain[1];
    o.event = plain[2];
    if (plain.size() == 4 && (!parseNumber(plain[3], o.page) || o.page < 1)) return std::nullopt;
    return o;
}

// The record of that kind named by GUID, else the first of that name.
template <class T> T* findRecord(const Common::Catalog& catalog, const std::string& key) {
    if (auto guid = Guid::Parse(key))
        if (T* found = catalog.getItemFromGuid<T>(*guid)) return found;
    return catalog.getItemFromName<T>(key);
}

// ---- What the tool watches ----

// Everything printed about the game state, each value by a readable key in a stable order.
using Snapshot = std::map<std::string, std::string>;

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

std::string eventName(const Common::Catalog& catalog, const Guid& guid) {
    const Common::Rom::RomItem* item = catalog.getItemFromGuid(guid);
    return item ? inQuotes(item->name) : guid.ToString();
}

Snapshot snapshot(const GameMain& game, const MapScene* field) {
    Snapshot s;
    const Common::Catalog& catalog = *game.catalog;
    const Common::GameData::SystemData& sys = *game.data->system;
    char key[64];
    for (std::size_t i = 0; i < sys.Switches.size(); ++i)
        if (sys.Switches[i]) {
            std::snprintf(key, sizeof key, "switch %04zu", i);
            s[key] = "on";
        }
    for (std::size_t i = 0; i < sys.Variables.size(); ++i)
        if (sys.Variables[i] != 0) {
            std::snprintf(key, sizeof key, "variable %04zu", i);
            s[key] = std::to_string(sys.Variables[i]);
        }
    for (std::size_t i = 0; i < sys.StrVariables.size(); ++i)
        if (sys.StrVariables[i]) {
            std::snprintf(key, sizeof key, "string variable %04zu", i);
            s[key] = inQuotes(*sys.StrVariables[i]);
        }
    for (const auto& [k, on] : sys.LocalSwitches)
        if (on) s["switch " + std::to_string(k.second) + " of " + eventName(catalog, k.first)] = "on";
    for (const auto& [k, value] : sys.LocalVariables)
        if (value != 0)
            s["variable " + std::to_string(k.second) + " of " + eventName(catalog, k.first)] =
                std::to_string(value);

    const Common::GameData::Party& party = *game.data->party;
    std::string members;
    for (std::size_t i = 0; i < party.members.size(); ++i) {
        const auto& m = *party.members[i];
        const std::string name = m.rom ? party.getHeroName(m.rom->guId) : std::string();
        members += (i ? ", " : "") + name;
        std::snprintf(key, sizeof key, "party member %zu", i + 1);
        s[key] = name + ": level " + std::to_string(m.level) + ", HP " + std::to_string(m.hitpoint) + "/" +
                 std::to_string(m.maxHitpoint) + ", MP " + std::to_string(m.magicpoint) + "/" +
                 std::to_string(m.maxMagicpoint);
    }
    s["party"] = members;
    s["party money"] = std::to_string(party.GetMoney());
    for (const auto& stack : party.items)
        if (stack.item) s["party item " + inQuotes(stack.item->name)] = std::to_string(stack.num);
    if (field && field->map) s["map"] = inQuotes(field->map->name);
    return s;
}

// The changes from one snapshot to the next, one line each.
std::vector<std::string> changes(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> lines;
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            lines.push_back(b->first + ": " + b->second + " -> " +
                            (b->first.starts_with("switch") ? "off" : "none"));
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            const bool sw = a->first.starts_with("switch");
            const bool var = a->first.starts_with("variable");
            lines.push_back(a->first + ": " + (sw ? "off" : var ? "0" : "none") + " -> " + a->second);
            ++a;
        } else {
            if (a->second != b->second) lines.push_back(a->first + ": " + b->second + " -> " + a->second);
            ++a;
            ++b;
        }
    }
    return lines;
}

// ---- The host around the game ----

void frame() {
    Host::updateFrame(kFrame);
    Platform::OverlayQueue queue;
    Host::overlayFrame(queue, 960, 540);
    Host::endFrame();
}

void key(const char* name, bool down) {
    Platform::InputEvent e;
    e.device = Platform::InputEvent::Device::Key;
    e.state = down ? Platform::InputEvent::State::Down : Platform::InputEvent::State::Up;
    e.name = name;
    Platform::InputDevices::apply(e);
}

// The field once it stands on a map; null after `limit` frames without.
MapScene* waitForField(int limit) {
    for (int i = 0; i < limit; ++i) {
        GameMain* game = Engine::HostEntry::game();
        MapScene* field = game && game->getScenes() == GameMain::Scenes::MAP ? game->mapScene.get() : nullptr;
        if (field && field->map && !field->isLoading && field->GetHero()) return field;
        frame();
    }
    return nullptr;
}

// The presses of the player: decide every kDecideEvery frames, and the chosen option of a choice
// once its window stands.
class Player {
public:
    explicit Player(int choose) : choose_(choose) {}
    void step(int frame, MapScene& field) {
        if (held_) {
            key(held_, false);
            held_ = nullptr;
            return;
        }
        const bool choosing = field.choicesWindow && field.choicesWindow->IsActive();
        if (choosing) {
            if (choiceStart_ < 0) choiceStart_ = frame;
            const int t = frame - choiceStart_ - kDecideEvery;
            if (t >= 0 && t % 4 == 0) press(t / 4 < choose_ ? "Down" : "Return");
            return;
        }
        choiceStart_ = -1;
        if (frame % kDecideEvery == kDecideEvery - 1) press("Return");
    }

private:
    void press(const char* name) {
        key(name, true);
        held_ = name;
    }
    int choose_;
    int choiceStart_ = -1;
    const char* held_ = nullptr;
};

int run(const Options& o) {
    Platform::Random::setDefaultSeed(o.seed);
    const fs::path storeFile =
        fs::temp_directory_path() / ("morva-script-run-" + std::to_string(::getpid()) + ".db");
    Platform::KeyValueStore store;
    store.open(storeFile.string());
    com::varnok::playforge::PlayforgeHost::setKeyValueStore(&store);
    Engine::FixedDisplay display;
    Engine::HostResolution::setDisplay(&display);
    Engine::GameMain::setProcessArguments({"/SkipTitle"});
    // As a headless run of the program: work is counted instead of time, so runs repeat.
    MapScene::countWorkInsteadOfTime(10000);

    // The script's trace goes to the output; the game's own log only its warnings and errors.
    std::vector<std::string> trace;
    std::string traceKey;
    Platform::Log::setSink([&](Platform::LogLevel level, std::string_view message) {
        if (!traceKey.empty() && message.starts_with(traceKey)) {
            trace.emplace_back(message.substr(traceKey.size()));
            return;
        }
        if (level != Platform::LogLevel::Info)
            std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
    });

    auto finish = [&](int status) {
        Platform::InputDevices::reset();
        Game::resetRunState();
        Platform::Log::setSink({});
        store.close();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(storeFile.string() + suffix);
        return status;
    };

    Host::loadEntryScene({o.game, std::string("English")});
    MapScene* field = waitForField(1200);
    GameMain* game = Engine::HostEntry::game();
    if (!field || !game || !game->catalog) {
        std::fprintf(stderr, "script_run: %s does not start a game on a map\n", o.game.c_str());
        return finish(1);
    }
    const Common::Catalog& catalog = *game->catalog;
    auto* map = findRecord<Common::Rom::Map>(catalog, o.map);
    auto* event = findRecord<Common::Rom::Event>(catalog, o.event);
    const Common::Rom::Map::EventRef* placed = map && event ? map->getEvent(event->guId) : nullptr;
    if (!map || !event || !placed) {
        std::fprintf(stderr, "script_run: no map %s with an event %s\n", o.map.c_str(), o.event.c_str());
        return finish(1);
    }
    if (o.page > static_cast<int>(event->sheetList.size())) {
        std::fprintf(stderr, "script_run: the event %s has %zu pages\n", event->name.c_str(),
                     event->sheetList.size());
        return finish(1);
    }
    auto* script = catalog.getItemFromGuid<Common::Rom::Script>(event->sheetList[o.page - 1].script);
    if (!script) {
        std::fprintf(stderr, "script_run: page %d of %s has no script\n", o.page, event->name.c_str());
        return finish(1);
    }

    // Onto the map, the hero on the cell south of the event facing it (north of it on the map's
    // last row) unless told otherwise.
    const bool fromNorth = placed->y + 1 >= map->Height();
    const std::pair<int, int> at = o.at.value_or(std::make_pair(placed->x, placed->y + (fromNorth ? -1 : 1)));
    MapScene::ChangeMapParams p = MapScene::ChangeMapParams::defaultParams;
    p.guid = map->guId;
    p.x = at.first;
    p.y = at.second;
    field->ChangeMap(p);
    field = waitForField(1200);
    Engine::MapCharacter* chr = field ? field->GetMapChr(event->guId) : nullptr;
    if (!chr) {
        std::fprintf(stderr, "script_run: the event %s is not on the field\n", event->name.c_str());
        return finish(1);
    }
    if (!o.at) field->GetHero()->setDirection(fromNorth ? 1 : 0, true, true);

    // The page's script on its own runner, the only one that runs.
    auto owned = std::make_unique<ScriptRunner>(field, chr, script);
    ScriptRunner* runner = owned.get();
    const auto alive = runner->watch();
    const Guid key = Guid::NewGuid();
    field->registerScriptRunner(key, std::move(owned));
    field->ExclusionAllEvents(runner, false);
    ScriptRunner::sTrace = true;
    traceKey = "script " + key.ToString() + " line ";

    std::printf("script_run: map %s, event %s, page %d (script %s), hero on (%d, %d)\n",
                inQuotes(map->name).c_str(), inQuotes(event->name).c_str(), o.page,
                inQuotes(script->name).c_str(), at.first, at.second);
    Snapshot last = snapshot(*game, field);
    for (const auto& [k, v] : last)
        std::printf("  %s: %s\n", k.c_str(), v.c_str());
    runner->Run();

    Player player(o.choose);
    for (int f = 0; f < o.frames; ++f) {
        game = Engine::HostEntry::game();
        field = game ? game->mapScene.get() : nullptr;
        if (*alive && field) player.step(f, *field);
        frame();
        game = Engine::HostEntry::game();
        field = game ? game->mapScene.get() : nullptr;
        if (!game) break;
        const Snapshot now = snapshot(*game, field);
        const std::vector<std::string> changed = changes(last, now);
        last = now;
        const bool dropped = !*alive;
        const bool ended = !dropped && runner->state == ScriptRunner::ScriptState::Stopped;
        if (!trace.empty() || !changed.empty() || dropped || ended) {
            std::printf("frame %d\n", f);
            for (const std::string& line : trace)
                std::printf("  line %s\n", line.c_str());
            for (const std::string& line : changed)
                std::printf("  %s\n", line.c_str());
        }
        trace.clear();
        if (dropped || ended) {
            std::printf(dropped ? "the script's runner was dropped with its map\n"
                                : "the script has ended\n");
            return finish(0);
        }
    }
    std::printf("the script still runs after %d frames\n", o.frames);
    return finish(3);
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        usage();
        return 2;
    }
    return run(*options);
}
