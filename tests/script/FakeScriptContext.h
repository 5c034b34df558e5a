/*
 * Gives script runners a field made of plain memory, so that a test can drive them and look at the
 * result. A test sets public members or character fields, adds scripts and calls frame() or passes
 * of its own; the runners call back through the overrides, which answer from those members and
 * store what was asked. Waits are counters that run down as they are polled, or values the test
 * changes by hand. Runners hold raw pointers to the characters and scripts kept here, and the
 * clock they use is static, so only one fake can serve at a time.
 */
#pragma once
// A field for script runners without the field: a registry of runners in order, characters with
// a position and a facing, the control lock, the saved state (a party over an empty catalog), a
// picture layer, a task queue and a frame step; the field seam's windows, map and scene changes,
// exclusivity and screen are plain values, and every request to the field is recorded. Its
// clock advances by a fixed step at each read, so that a pass's budget is a number of reads.
//
// Scripts are written as lists of lines: makeScript(trigger, {{FuncType::WAIT, 0, {30, 0}}, ...}).
#include "data/Catalog.h"
#include "data/Guid.h"
#include "data/Util.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/StartSettings.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Map.h"
#include "data/rom/Script.h"
#include "field/FieldSeam.h"
#include "host/SpriteManager.h"
#include "script/PlayerControlLock.h"
#include "script/ScriptContext.h"
#include "script/ScriptRunner.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Morva::Test {

using Common::Rom::Script;
using FuncType = Script::Command::FuncType;
using Engine::ScriptRunner;
using State = ScriptRunner::ScriptState;

// ---- Scripts ----

using AttrValue = std::variant<int, Common::Guid, std::string>;

// One command of a script under construction. Blocks are expressed by indent alone, so the lines
// inside an IF or LOOP have to be given an indent one deeper than the line that opens it.
struct Line {
    FuncType type;
    int indent = 0;
    std::vector<AttrValue> attrs;
};

// std::visit picks the pushAttr overload from the type each value holds, so integers, GUIDs and
// texts keep both their kind and their order in the command.
inline void pushAttrs(Script::Command c, const std::vector<AttrValue>& attrs) {
    for (const AttrValue& a : attrs)
        std::visit([&](const auto& v) { c.pushAttr(v); }, a);
}

// Commands are added in list order, so the position of a Line in the list is also its command
// index. Tests rely on that when they set or compare a runner's current line.
inline std::unique_ptr<Script> makeScript(Script::Trigger trigger, const std::vector<Line>& lines) {
    auto s = std::make_unique<Script>();
    s->trigger = trigger;
    for (const Line& l : lines)
        pushAttrs(s->commands.add(l.type, l.indent), l.attrs);
    return s;
}

// ---- The field ----

class FakeScriptContext : public Engine::FieldSeam {
public:
    // What stands behind a MapCharacter handle. The overrides read and write these fields, and a
    // test reaches them through of().
    struct Character {
        Common::Guid event;
        bool commonEvent = false;
        bool characterGraphic = true;
        // The middle of cell (0, 0), in line with setPosition, which also adds half a cell.
        float x = 0.5f, z = 0.5f;
        int dir = 1;
        // Counts setDirection calls, including those that repeat the current direction. A step
        // accepted by MoveCharacter changes dir without counting here.
        int turns = 0;
        // Movement and camera commands.
        bool fixDirection = false;
        bool collidable = true;
        bool hiddenByEvent = false;
        // Stays at -1 until the first ChangeSpeed, so a test can tell an untouched character from
        // one given a speed.
        int speed = -1;
        // Polls for which the character still reads as rotating / moving.
        int rotatingPolls = 0;
        int movingPolls = 0;
        std::vector<std::string> motions;
        // Graphic and effect commands.
        Common::Guid graphic;
        // While overrideColor is off, color still holds the last colour that was switched on.
        bool overrideColor = false, heroSymbol = false;
        Color color;
    };
    // A character standing at (x, z); a figure can be turned, a thing cannot.
    static Character at(float x, float z, bool figure = true) {
        Character c;
        c.x = x;
        c.z = z;
        c.characterGraphic = figure;
        return c;
    }
    // The character of an event, or of a common event.
    static Character event(const Common::Guid& guid, bool common = false) {
        Character c;
        c.event = guid;
        c.commonEvent = common;
        return c;
    }

    FakeScriptContext() : party_(catalog_) {
        // The hero keeps an empty event GUID, which is why the lookups by event refuse empty
        // GUIDs: otherwise they would return the hero or a runner attached to it.
        heroChr = addCharacter({});
        // The step is added before the value is returned, so with the default step of 1 the first
        // read gives 1 and the second 2. The lambda captures this, which ties the clock to the
        // life of the fake.
        ScriptRunner::sClock = [this] { return ticks += tickStep; };
    }
    ~FakeScriptContext() override {
        // The runners go before the characters and scripts they point at.
        runners.clear();
        // The static clock would otherwise go on pointing into a destroyed fake.
        ScriptRunner::sClock = nullptr;
    }

    // A character of its own; the pointer is only a handle, never read as a map character.
    Engine::MapCharacter* addCharacter(Character c) {
        // Each character is allocated separately, so handles given out earlier stay valid when the
        // vector grows.
        characters_.push_back(std::make_unique<Character>(c));
        return reinterpret_cast<Engine::MapCharacter*>(characters_.back().get());
    }
    // Reverses the cast made in addCharacter. It is valid only for handles from there and does not
    // test for null, so callers check the handle first.
    static Character& of(Engine::MapCharacter* chr) { return *reinterpret_cast<Character*>(chr); }
    static const Character& of(const Engine::MapCharacter* chr) {
        return *reinterpret_cast<const Character*>(chr);
    }

    // Registers a runner for the script (kept by the fake) under the script's GUID.
    ScriptRunner& add(std::unique_ptr<Script> script, Engine::MapCharacter* chr = nullptr) {
        // The script is stored before the runner is built because the runner receives a raw
        // pointer to it. A null chr means the hero. The returned reference stays good while other
        // runners are added, and ends when this one is unregistered.
        scripts_.push_back(std::move(script));
        runners.push_back(std::make_unique<ScriptRunner>(this, chr ? chr : heroChr, scripts_.back().get()));
        return *runners.back();
    }
    ScriptRunner& add(Script::Trigger trigger, const std::vector<Line>& lines,
                      Engine::MapCharacter* chr = nullptr) {
        return add(makeScript(trigger, lines), chr);
    }
    // Compares addresses without reading through r, so the question can be asked about a runner
    // that has already been destroyed.
    bool isRegistered(const ScriptRunner* r) const {
        return std::any_of(runners.begin(), runners.end(), [&](const auto& p) { return p.get() == r; });
    }

    // One frame: the queued tasks, then one pass of every registered runner in order.
    void frame() {
        runTasks();
        // An Update may add or unregister runners, which would upset a loop over the live vector.
        // The pass therefore walks a copy: if A unregisters B, B is skipped by the isRegistered
        // test, and a runner that A adds gets its first pass in the next frame.
        std::vector<ScriptRunner*> order;
        for (const auto& r : runners)
            order.push_back(r.get());
        for (ScriptRunner* r : order)
            if (isRegistered(r)) r->Update();
    }
    void runTasks() {
        std::vector<std::function<bool()>> pass;
        // The queue is emptied before the tasks run, so a task pushed by another task waits for
        // the next call and cannot disturb this loop.
        pass.swap(tasks);
        // A task that returns true is queued again, behind whatever it pushed itself. If A pushes
        // B and returns true, the next pass runs B and then A.
        for (auto& t : pass)
            if (t()) tasks.push_back(std::move(t));
    }

    // ---- ScriptContext ----

    void LockControl() override { playerLocked.lock(); }
    void UnlockControl() override { playerLocked.unlock(); }
    // Takes the first match in registration order, and null when the key is not registered, as
    // after unregisterScriptRunner.
    ScriptRunner* GetScriptRunner(const Common::Guid& scriptGuid) override {
        for (const auto& r : runners)
            if (r->key == scriptGuid) return r.get();
        return nullptr;
    }
    // Several runners can belong to one event; the one registered first is returned. An empty GUID
    // finds nothing, and runners without a character are passed over.
    ScriptRunner* GetEventScriptRunner(const Common::Guid& eventGuid) override {
        for (const auto& r : runners)
            if (r->mapChr && !eventGuid.isEmpty() && of(r->mapChr).event == eventGuid) return r.get();
        return nullptr;
    }
    void unregisterScriptRunner(const Common::Guid& key) override {
        // Recorded before the search, so a request for an unknown key shows up as well.
        unregistered.push_back(key);
        auto it = std::find_if(runners.begin(), runners.end(), [&](const auto& r) { return r->key == key; });
        if (it == runners.end()) return;
        // Erasing destroys the runner, so the exclusive pointer is dropped first and cannot be
        // left dangling.
        if (exclusiveRunner == it->get()) exclusiveRunner = nullptr;
        runners.erase(it);
    }
    // Runners are matched by character handle, not by event GUID. The runner given as skip is left
    // alone; with a null skip, all runners of the character are paused.
    void PauseAllScript(Engine::MapCharacter* chr, ScriptRunner* skip, bool callByAuto) override {
        for (const auto& r : runners)
            if (r->mapChr == chr && r.get() != skip) r->Pause(callByAuto);
    }
    void ResumeAllScript(Engine::MapCharacter* chr, bool callByAuto) override {
        for (const auto& r : runners)
            if (r->mapChr == chr) r->Resume(callByAuto);
    }
    Engine::MapCharacter* GetHero() override { return heroChr; }
    Common::Guid eventGuidOf(const Engine::MapCharacter* chr) override {
        return chr ? of(chr).event : Common::Guid{};
    }
    bool isCommonEvent(const Engine::MapCharacter* chr) override { return chr && of(chr).commonEvent; }
    bool showsCharacterGraphic(const Engine::MapCharacter* chr) override {
        return chr && of(chr).characterGraphic;
    }
    CellPosition characterPosition(const Engine::MapCharacter* chr) override {
        return chr ? CellPosition{of(chr).x, of(chr).z} : CellPosition{};
    }
    // The two flags are ignored and fixDirection is not consulted: a character whose direction is
    // fixed still turns here, and the call is counted.
    void setDirection(Engine::MapCharacter* chr, int dir, bool, bool) override {
        if (!chr) return;
        of(chr).dir = dir;
        ++of(chr).turns;
    }
    Common::GameData::SystemData& systemData() override { return system_; }
    Common::GameData::Party& party() override { return party_; }
    float getRelativeParam60FPS() override { return frameStep; }
    void pushTask(std::function<bool()> task) override { tasks.push_back(std::move(task)); }
    Engine::SpriteManager& GetSpriteManager() override { return sprites; }

    // ---- The field seam ----

    int PushMessage(const std::string& str, int, int) override {
        messages.push_back(str);
        return static_cast<int>(messages.size());
    }
    // A message counts as queued until shownMessages reaches its id. With three messages and
    // shownMessages at 1, ids 2 and 3 are still queued; CloseMessageWindow raises the mark to 3
    // and releases both.
    bool IsQueuedMessage(int id) override { return id > shownMessages; }
    void CloseMessageWindow() override { shownMessages = static_cast<int>(messages.size()); }
    void ShowChoices(const std::vector<std::string>& strs) override { choices = strs; }
    void CloseChoices() override { choices.clear(); }
    int GetChoicesResult() override { return choiceResult; }
    void ShowMoneyWindow(bool flag) override { moneyShown = flag; }
    void ShowToast(const std::string& p) override { toasts.push_back(p); }
    // A toast reads as gone at once, while its text stays in toasts for the test.
    bool isToastVisible() override { return false; }
    void ReservationChangeMap(const Common::Guid& guid, int x, int y) override {
        reservedMap = guid;
        reservedX = x;
        reservedY = y;
    }
    // A reservation is recognised by its GUID alone, so reserving an empty GUID reads as no
    // reservation. It remains until reservedMap is emptied, since no map change is carried out
    // here.
    bool isMapChangeReserved() const override { return !reservedMap.isEmpty(); }
    void ReservationChangeScene(Engine::GameMain::Scenes scene) override { reservedScene = scene; }
    // Exclusivity is only noted down. frame() does not consult it and goes on updating the other
    // runners.
    void ExclusionAllEvents(ScriptRunner* r, bool inverse) override {
        exclusiveRunner = r;
        exclusiveInverse = inverse;
    }
    // heldAll serves as a marker: null means that no runner is exclusive, so holding all of them
    // needs a pointer that equals no registered runner. exclusiveInverse keeps its earlier value.
    void ExclusionAllEvents() override { exclusiveRunner = &heldAll; }
    void setEncountFlag(bool flag) override { system_.encountAvailable = flag; }
    void setMenuAvailable(bool flag) override { system_.menuAvailable = flag; }
    void setSaveAvailable(bool flag) override { system_.saveAvailable = flag; }
    // Makes random results predictable by returning the smaller argument whichever way round they
    // come: (10, 3) and (3, 10) both give 3. The float overload does not compare and returns its
    // second argument.
    int GetRandom(int max, int min) override { return max > min ? min : max; }
    float GetRandom(float, float min) override { return min; }
    // Compares the whole lock value, not the count, with the 16-bit limit: a value of 65535 still
    // reads as not locked by an event, 65536 as locked.
    bool isPlayerLockedByEvent() const override { return playerLocked.value() > 0xFFFF; }
    Color GetNowScreenColor() override { return screenColor; }
    void SetScreenColor(Color c) override { screenColor = c; }
    // Both directions share one counter, so a test sees how many fades were started but not which
    // kind.
    void StartFadeIn() override { ++fades; }
    void StartFadeOut() override { ++fades; }
    Engine::MapCharacter* GetMapChr(const Common::Guid& guid) override {
        for (const auto& c : characters_)
            if (!guid.isEmpty() && c->event == guid) return reinterpret_cast<Engine::MapCharacter*>(c.get());
        return nullptr;
    }
    // Null characters and directions outside 0..3 fail without a record. Otherwise the request is
    // recorded before it can be refused: with refusedSteps at 1, two equal calls give false then
    // true and leave two entries. An accepted step turns the character but does not move x or z.
    bool MoveCharacter(Engine::MapCharacter* chr, int dir, bool touch, bool) override {
        if (!chr || dir < 0 || dir > 3) return false;
        stepRequests.push_back({dir, touch});
        if (refusedSteps > 0) {
            --refusedSteps;
            return false;
        }
        of(chr).dir = dir;
        return true;
    }

    Common::Catalog& catalog() { return catalog_; }
    // A record of that kind in the catalog, under a GUID of its own (or the one given).
    template <class T> T& addRecord(const Common::Guid& guid = Common::Guid::NewGuid()) {
        auto record = std::make_unique<T>();
        record->guId = guid;
        // Taken before the move, since the catalog owns the record afterwards and the local
        // pointer is empty. The reference lasts as long as the catalog keeps the record.
        T& raw = *record;
        catalog_.addItem(std::move(record), Common::Catalog::ALWAYS);
        return raw;
    }

    // ---- State ----

    std::vector<std::unique_ptr<ScriptRunner>> runners;
    std::vector<Common::Guid> unregistered;
    std::vector<std::function<bool()>> tasks;
    Engine::PlayerControlLock playerLocked;
    Engine::SpriteManager sprites;
    Engine::MapCharacter* heroChr = nullptr;
    // Handed to the scripts as the frame's relative length; a test changes it to imitate slower or
    // faster frames.
    float frameStep = 1;
    std::int64_t ticks = 0;
    // A larger step uses up a pass's time budget in fewer reads, and 0 stops the clock.
    std::int64_t tickStep = 1;
    std::vector<std::string> messages;
    // The highest message id that counts as shown. Raising it by one releases a single message,
    // where CloseMessageWindow releases them all.
    int shownMessages = 0;
    std::vector<std::string> choices;
    int choiceResult = -1;
    bool moneyShown = false;
    std::vector<std::string> toasts;
    Common::Guid reservedMap;
    int reservedX = 0, reservedY = 0;
    Engine::GameMain::Scenes reservedScene = Engine::GameMain::Scenes::NONE;
    ScriptRunner* exclusiveRunner = nullptr;
    bool exclusiveInverse = false;
    // Never registered; exclusive while every runner is held.
    ScriptRunner heldAll{this, nullptr, nullptr};
    Color screenColor;
    int fades = 0;

    // ---- Presentation ----

    void ShakeValue(BrisalMath::Vector2 v) override { shake = v; }
    // Placeholders become "<text>", so that a replaced text can be told from the raw one.
    std::string replaceForFormat(const std::string& str) override { return "<" + str + ">"; }
    // A named task runs with the others until a clearTask of its name.
    void pushNamedTask(const std::string& nickname, std::function<bool()> task) override {
        // The flag is shared between the queued wrapper and the entry in namedTasks, which lets
        // clearTask reach a task already wrapped in a std::function. A second task of the same
        // name does not replace the first.
        auto alive = std::make_shared<bool>(true);
        namedTasks.push_back({nickname, alive});
        tasks.push_back([alive, task = std::move(task)]() mutable { return *alive && task(); });
    }
    // Only flips the flags, for all tasks of that name. The wrapper leaves the queue at the next
    // runTasks, where it returns false without calling its task.
    void clearTask(const std::string& nickname) override {
        for (const NamedTask& t : namedTasks)
            if (t.name == nickname) *t.alive = false;
    }
    // The named tasks still queued (not cleared, not finished).
    int namedTaskCount(const std::string& nickname) const {
        return static_cast<int>(std::count_if(namedTasks.begin(), namedTasks.end(), [&](const NamedTask& t) {
            return t.name == nickname && *t.alive && t.alive.use_count() > 1;
        }));
    }
    Common::Guid mapBgmGuid() override { return mapBgm; }
    bool IsDrawingBattleScene() override { return battle; }

    struct NamedTask {
        std::string name;
        std::shared_ptr<bool> alive;
    };
    std::vector<NamedTask> namedTasks;
    BrisalMath::Vector2 shake;
    Common::Guid mapBgm;
    bool battle = false;

    // ---- Camera, player and followers ----

    void changeCameraMode(CameraMode mode) override {
        cameraMode = mode;
        cameraModeChanges.push_back(mode);
    }
    CameraMode CurrentCameraMode() const override { return cameraMode; }
    void setCamLockState(bool doLock, bool doModeLock) override {
        camLock = doLock;
        camModeLock = doModeLock;
    }
    // A turn reads as scrolling for scrollPolls reads of IsCameraScroll after it starts.
    void EventScrollCameraY(int degree) override {
        cameraScrolls.push_back(degree);
        scrollLeft = scrollPolls;
    }
    // The test for zero comes first, so the counter never goes negative. With scrollPolls at 2,
    // the reads after a turn give true, true, false. The counter is mutable because this query is
    // const.
    bool IsCameraScroll() const override { return scrollLeft > 0 && scrollLeft--; }
    void resetViewCamera() override { ++viewCameraResets; }
    // Without an explicit target the camera looks at the hero. SetLookAtTarget stores its position
    // even when the flag is false, but it is not used then.
    BrisalMath::Vector3 GetLookAtTarget() const override { return useLookAt ? lookAt : heroPos; }
    void SetLookAtTarget(bool flag, BrisalMath::Vector3 pos) override {
        useLookAt = flag;
        lookAt = pos;
    }
    BrisalMath::Vector3 GetHeroPos() const override { return heroPos; }
    const BrisalMath::Matrix4& CurrentPP() const override { return pp; }
    // No projection takes place: the field position is cut down to integers, so (2.5, 3.5) gives 2
    // and 3. For a null character x and y keep what the caller put there.
    void GetCharacterScreenPos(const Engine::MapCharacter* chr, int& x, int& y,
                               EffectPosType) const override {
        if (!chr) return;
        x = static_cast<int>(of(chr).x);
        y = static_cast<int>(of(chr).z);
    }
    void GetCharacterScreenPos(const Engine::MapCharacter* chr, int& x, int& y, const BrisalMath::Matrix4&,
                               const BrisalMath::Matrix4&, EffectPosType pos) const override {
        GetCharacterScreenPos(chr, x, y, pos);
    }
    CameraValues cameraValues() const override { return camera; }
    void setCameraValues(const CameraValues& v) override { camera = v; }
    int isCameraMoveByCameraFunc() const override { return cameraMoves; }
    void addCameraMoveByCameraFunc(int delta) override { cameraMoves += delta; }
    void setPlayerLockedByEvent(bool on) override { playerLocked.setLockedByEvent(on); }
    void clearPosLogList() override { followerCalls.push_back("clearPosLogList"); }
    // The flags are written as digits, so (true, false, true) is logged as "setFollowersVisible
    // 101". followersVisible is not touched; visibility() answers with what the test put there.
    void setFollowersVisible(bool flag, bool setToCurrent, bool forceHide) override {
        followerCalls.push_back("setFollowersVisible " + std::to_string(flag) + std::to_string(setToCurrent) +
                                std::to_string(forceHide));
    }
    bool visibility() const override { return followersVisible; }
    // The follower calls share one log, so a test can compare the whole sequence from start to
    // end, order included.
    void startFollowerSort() override { followerCalls.push_back("start"); }
    void pushFollower(int partyIndex) override {
        followerCalls.push_back("index " + std::to_string(partyIndex));
    }
    // Only whether the GUID was empty is logged, as tests may use freshly generated ones.
    void pushFollower(const Common::Guid& guid) override {
        followerCalls.push_back(guid.isEmpty() ? "guid empty" : "guid");
    }
    void endFollowerSort() override { followerCalls.push_back("end"); }
    // Each true answer uses up one poll, so movingPolls at 2 gives true, true, false and a
    // script's wait ends by itself. The query takes a const handle, hence the cast; the characters
    // themselves are not const. isRotating works the same way on its own counter.
    bool isMoving(const Engine::MapCharacter* chr) override {
        return chr && of(chr).movingPolls > 0 && of(const_cast<Engine::MapCharacter*>(chr)).movingPolls--;
    }
    bool isRotating(const Engine::MapCharacter* chr) override {
        return chr && of(chr).rotatingPolls > 0 && of(const_cast<Engine::MapCharacter*>(chr)).rotatingPolls--;
    }
    int getDirection(const Engine::MapCharacter* chr) override { return chr ? of(chr).dir : 0; }
    bool fixDirection(const Engine::MapCharacter* chr) override { return chr && of(chr).fixDirection; }
    void setFixDirection(Engine::MapCharacter* chr, bool fixed) override {
        if (chr) of(chr).fixDirection = fixed;
    }
    bool collidable(const Engine::MapCharacter* chr) override { return chr && of(chr).collidable; }
    void setCollidable(Engine::MapCharacter* chr, bool on) override {
        if (chr) of(chr).collidable = on;
    }
    void setHiddenByEvent(Engine::MapCharacter* chr, bool hidden) override {
        if (chr) of(chr).hiddenByEvent = hidden;
    }
    void ChangeSpeed(Engine::MapCharacter* chr, int speed) override {
        if (chr) of(chr).speed = speed;
    }
    void playMotion(Engine::MapCharacter* chr, const std::string& name, float, bool) override {
        if (chr) of(chr).motions.push_back(name);
    }
    // Takes a cell and puts the character in its middle: cell (3, 4) becomes (3.5, 4.5).
    void setPosition(Engine::MapCharacter* chr, int x, int z) override {
        if (!chr) return;
        of(chr).x = static_cast<float>(x) + 0.5f;
        of(chr).z = static_cast<float>(z) + 0.5f;
    }
    Common::Guid currentMapGuid() override { return mapGuid; }

    CameraMode cameraMode = CameraMode::NORMAL;
    std::vector<CameraMode> cameraModeChanges;
    bool camLock = false, camModeLock = false;
    std::vector<int> cameraScrolls;
    // With 0 a camera turn reads as finished at the first poll.
    int scrollPolls = 0;
    mutable int scrollLeft = 0;
    int viewCameraResets = 0;
    bool useLookAt = false;
    BrisalMath::Vector3 lookAt, heroPos;
    BrisalMath::Matrix4 pp;
    CameraValues camera;
    int cameraMoves = 0;
    std::vector<std::string> followerCalls;
    bool followersVisible = false;
    Common::Guid mapGuid;
    // Steps asked of MoveCharacter (direction, touch flag); the next refusedSteps are refused.
    struct StepRequest {
        // Comparable as a whole, so that a test can check the list of requested steps against an
        // expected list.
        int dir;
        bool touch;
        friend bool operator==(const StepRequest&, const StepRequest&) = default;
    };
    std::vector<StepRequest> stepRequests;
    int refusedSteps = 0;

private:
    // Has to be declared before party_, which is built over it: members are constructed in
    // declaration order and destroyed in reverse.
    Common::Catalog catalog_;
    Common::GameData::SystemData system_;
    Common::GameData::Party party_;
    std::vector<std::unique_ptr<Character>> characters_;
    // Only grows. Unregistering a runner leaves its script here until the fake is destroyed.
    std::vector<std::unique_ptr<Script>> scripts_;

    // ---- The data commands' part of the field ----

public:
    Common::GameData::GameOverSettings* gameOverSettings() override { return &gameOver; }
    void RefreshHeroMapChr() override { ++heroRefreshes; }
    void DoGameOver() override { ++gameOvers; }
    int mapSizeX() override { return mapWidth; }
    int mapSizeY() override { return mapDepth; }
    int mapWeather() override { return weather; }
    // At most one key reads as pressed, the one in keyDown, with the answer 2; other keys give 0.
    int keyInputState(int key) override { return key == keyDown ? 2 : 0; }
    float characterHeight(const Engine::MapCharacter* chr) override { return chr ? heightOf(chr) : 0; }
    void SetInputData(const std::vector<std::string>& tables, int length, const std::string& text) override {
        inputTables = tables;
        inputLength = length;
        inputDefault = text;
    }
    void ShowInputWindow(bool show, int height) override {
        inputShown = show;
        inputHeight = height;
    }
    // Set by the test. Neither SetInputData nor ShowInputWindow resets it, so a second input in
    // the same test starts out finished unless the flag is cleared.
    bool haveFinshedInputing() override { return inputFinished; }
    std::string GetInputString() override { return inputText; }
    void ShowTrashWindow(const Common::Guid& guid, int num) override {
        trashItem = guid;
        trashNum = num;
        // Nothing in the fake hides the window again; a test ends the wait by clearing trashShown.
        trashShown = true;
    }
    bool IsTrashVisible() override { return trashShown; }

    // A linear search in which the first entry for a character wins. A character without an entry
    // has height 0.
    float heightOf(const Engine::MapCharacter* chr) const {
        for (const auto& [c, h] : heights)
            if (c == chr) return h;
        return 0;
    }

    Common::GameData::GameOverSettings gameOver;
    int heroRefreshes = 0;
    int gameOvers = 0;
    int mapWidth = 0, mapDepth = 0, weather = 0;
    int keyDown = -1;
    std::vector<std::pair<const Engine::MapCharacter*, float>> heights;
    std::vector<std::string> inputTables;
    int inputLength = 0;
    std::string inputDefault;
    bool inputShown = false;
    int inputHeight = 0;
    bool inputFinished = false;
    std::string inputText;
    Common::Guid trashItem;
    int trashNum = 0;
    bool trashShown = false;

    // ---- Graphics, transfers and effects ----

    // The map record guid names, else the map that places chr's event, in the fake's catalog.
    Common::Guid transferMapGuid(const Common::Guid& guid, const Engine::MapCharacter* chr) override {
        // A GUID that names a map wins even when a character is given. One that names no map falls
        // through to the character's event, and the result is empty if there is no event or no map
        // holds it.
        if (auto* m = catalog_.getItemFromGuid<Common::Rom::Map>(guid)) return m->guId;
        const Common::Guid event = eventGuidOf(chr);
        const Common::Rom::Map* m =
            event.isEmpty() ? nullptr : Common::Util::searchEventContainsMap(catalog_, event);
        return m ? m->guId : Common::Guid{};
    }
    void ChangeGraphic(Engine::MapCharacter* chr, const Common::Guid& guid) override {
        // Setting the graphic a character already has is not counted, so graphicChanges shows real
        // changes only.
        if (!chr || of(chr).graphic == guid) return;
        of(chr).graphic = guid;
        ++graphicChanges;
    }
    Common::Guid graphicGuidOf(const Engine::MapCharacter* chr) override {
        return chr ? of(chr).graphic : Common::Guid{};
    }
    void RefreshPartyChr() override { ++partyFaceRefreshes; }
    bool GetSpritePos(int slot, int& x, int& y) override { return sprites.GetPosition(slot, x, y); }
    // The drawer is kept as a bare address, without a share in its ownership. Use it to tell
    // drawers apart, not to reach into one.
    void PushEffectDrawEntry(std::shared_ptr<Engine::EffectDrawer> drawer, int x, int y) override {
        effectDraws.push_back({drawer.get(), x, y});
    }
    void setOverrideColor(Engine::MapCharacter* chr, bool use, Color color) override {
        if (!chr) return;
        of(chr).overrideColor = use;
        // Switching the override off leaves the earlier colour in place for a test to read.
        if (use) of(chr).color = color;
    }
    void setMapHeroSymbol(Engine::MapCharacter* chr, bool on) override {
        if (chr) of(chr).heroSymbol = on;
    }

    struct EffectDraw {
        const Engine::EffectDrawer* drawer;
        int x, y;
    };
    std::vector<EffectDraw> effectDraws;
    int graphicChanges = 0;
    int partyFaceRefreshes = 0;

    // ---- Game flow: battles, the save screen ----

    // A battle the field was asked to start.
    struct StartedBattle {
        std::vector<Common::Guid> monsters;
        Common::Rom::Map::BattleSetting setting;
        bool escapeAvailable = false;
        bool gameoverOnLose = false;
        // Tells a missing list of places from an empty one, as places is empty in both cases.
        bool hasPlaces = false;
        std::vector<BattlePlace> places;
    };
    bool inBattle() override { return inBattleMode; }
    bool inGameOver() override { return gameOverUp; }
    const Common::Rom::Map::BattleSetting* currentBattleSetting() override { return &mapBattleSetting; }
    void RegisterBattleEvents() override { ++battleNotices; }
    void PlayBattleBGM(const Common::Guid& bgm) override { battleBgms.push_back(bgm); }
    void ResumeMapBGM() override { ++mapBgmResumes; }
    void startBattle(const std::vector<Common::Guid>& monsters, const Common::Rom::Map::BattleSetting* setting,
                     bool escapeAvailable, bool gameoverOnLose, const std::vector<BattlePlace>* places) override {
        // Everything is copied, so the record stays valid after the caller's lists are gone. A
        // null setting stands for the map's own, as it is at that moment.
        StartedBattle b{monsters, setting ? *setting : mapBattleSetting, escapeAvailable, gameoverOnLose,
                        places != nullptr, places ? *places : std::vector<BattlePlace>{}};
        startedBattles.push_back(std::move(b));
        battleOutcome = 1; // running
    }
    // As the field's: control locked and only the sender runs; leaving gives both back unless the
    // game is over.
    void enterBattleMode(ScriptRunner* sender) override {
        LockControl();
        ExclusionAllEvents(sender, false);
        inBattleMode = true;
    }
    void leaveBattleMode() override {
        // A second call does nothing, which keeps the single UnlockControl here paired with the
        // lock taken in enterBattleMode.
        if (!inBattleMode) return;
        inBattleMode = false;
        ++battleModeLeaves;
        // On outcome 3 the method stops before giving anything back: control stays locked and the
        // sender stays exclusive, though inBattleMode is already off and the leave is counted.
        // With outcome 2 both are released.
        if (battleOutcome == 3) {
            gameOverUp = true;
            return;
        }
        UnlockControl();
        ExclusionAllEvents(nullptr, false);
    }
    int battleResult() override { return battleOutcome; }
    bool isPlayingBattleEffect() override { return battleEffectPolls > 0 && battleEffectPolls--; }
    bool isBattleContinuable() override { return battleOutcome == 4; }
    void selectBattleScene() override { sceneHalves.push_back("battle"); }
    void selectMapScene() override { sceneHalves.push_back("map"); }
    bool battleStageDiffers(const Common::Guid&) override { return stageDiffers; }
    // Each preparation takes prepareSteps calls of its step.
    std::function<bool()> prepareBattleStageFor(const Common::Guid& bg) override {
        preparedStages.push_back(bg);
        // Returns true while more calls are needed, which is the convention of the task queue.
        // With prepareSteps at 3 the calls give true, true, false; at 1 the first call finishes.
        // The number is copied here, so later changes do not affect a preparation under way.
        return [left = prepareSteps]() mutable { return --left > 0; };
    }
    std::function<bool()> prepareBattleStage() override {
        // An empty GUID marks the preparation that was asked for without naming a background.
        preparedStages.push_back(Common::Guid{});
        return [left = prepareSteps]() mutable { return --left > 0; };
    }
    void ShowSaveScreen() override {
        // Stays up until the test clears the flag, so a script waiting for the screen to close can
        // be held for as many passes as needed.
        saveScreenUp = true;
        ++saveScreens;
    }
    bool isSaveScreenUp() override { return saveScreenUp; }
    void ShowShop(const std::vector<Common::Rom::Item*>& items, const std::vector<int>& prices) override {
        shopItems = items;
        shopPrices = prices;
    }

    Common::Rom::Map::BattleSetting mapBattleSetting;
    bool inBattleMode = false;
    bool gameOverUp = false;
    int battleNotices = 0;
    std::vector<Common::Guid> battleBgms;
    int mapBgmResumes = 0;
    std::vector<StartedBattle> startedBattles;
    int battleModeLeaves = 0;
    // BattleSequenceManager::BattleResultState numbers: 0 none, 1 running, 2 won, 3 lost (game
    // over), 4 lost (continue), 5 escaped.
    int battleOutcome = 0;
    int battleEffectPolls = 0;
    std::vector<std::string> sceneHalves;
    bool stageDiffers = false;
    int prepareSteps = 1;
    std::vector<Common::Guid> preparedStages;
    bool saveScreenUp = false;
    int saveScreens = 0;
    std::vector<Common::Rom::Item*> shopItems;
    std::vector<int> shopPrices;
};

} // namespace Morva::Test
