#pragma once
// The game main object: one instance, made by the entry object at start-up and alive for the
// whole run. It owns the current game state, the scenes, the key-name controller, the ids of the
// system sound effects and the per-frame task queue, and runs each frame: the elapsed-time
// clamp, the play time, input, the scene step, the task queue and drawing.
//
// Sections: frame step (static); scenes; the frame; save, load, reset; the task queue; services
// for scenes and windows; the host's view of the game; text placeholders; fields.
//
// A scene change runs one complete nested frame with elapsed time 0 before it returns, so a
// caller of ChangeScene must expect input, the new scene's step, the task queue and drawing to
// run inside the call. Scenes are shared: a running scene step holds its own reference, because a
// reset can replace the scene while its Update is on the stack. Main thread only.
#include "host/FrameStep.h"
#include "host/GameSituation.h"
#include "host/Task.h"
#include "host/TextPlaceholders.h"

#include "data/Guid.h"
#include "host/adapter/BrisalMath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Common {
class Catalog;
class DebugSettings;
namespace GameData {
class GameDataManager;
}
} // namespace Morva::Common

namespace BrisalGfx {
class Font;
}
namespace BrisalIO {
class Controller;
}

namespace Morva::Engine {

class LogoScene;
class TitleScene;
class MapScene;
class BattleTestScene;
class DebugDialog;
struct TestPlayStep;
// CommonWindow::ParamSet (ui/CommonWindow.h).
struct CommonWindowParamSet;

// The ids of the eleven system sound effects; -1 where the game settings name none.
struct LoadedSe {
    int decide = -1;
    int cancel = -1;
    int select = -1;
    int buy = -1;
    int item = -1;
    int levelup = -1;
    int escape = -1;
    int defeat = -1;
    int skill = -1;
    int textInput = -1;
    int textDelete = -1;
};

class GameMain : public BrisalBase::Task, public GameSituation {
public:
    // ---- Frame step (static) ----

    // The longest frame the game steps by: a slower frame runs the game in slow motion instead
    // of letting counters jump further than four reference frames.
    static constexpr float MAX_ELAPSED = FrameStep::MAX_ELAPSED;
    // The frame length before the first frame is stepped.
    static constexpr float INITIAL_ELAPSED = FrameStep::INITIAL_ELAPSED;
    static constexpr float GAME_SPEED = 1.0f;

    // The elapsed seconds of the current frame, at most MAX_ELAPSED.
    static float getElapsedTime() { return FrameStep::elapsed(); }
    // Stores the frame's elapsed seconds, clamped to at most MAX_ELAPSED.
    static void setElapsedTime(float elapsed) { FrameStep::setElapsed(elapsed); }
    // The elapsed time, at most MAX_ELAPSED.
    static float limitElapsed(float elapsed) { return FrameStep::limit(elapsed); }
    // The current frame's length in 60-fps frames: 1.0 at 60 fps, never more than 4.0.
    static float getRelativeParam60FPS() { return FrameStep::relative60FPS(); }
    static bool IsPushedAndroidBackButton() { return sPushedAndroidBackButton; }

    // ---- Scenes ----

    enum class Scenes : std::int32_t { NONE = 0, LOGO = 1, TITLE = 2, MAP = 3, BATTLE_TEST = 4 };

    // The test-play arguments the start state applies ("/SkipLogo", "/SkipTitle",
    // "/BattleTest ..."); set by the program before the first frame. Other entries are ignored.
    static void setProcessArguments(std::vector<std::string> arguments);
    static const std::vector<std::string>& processArguments() { return sProcessArguments; }

    GameMain();
    ~GameMain() override;
    GameMain(const GameMain&) = delete;
    GameMain& operator=(const GameMain&) = delete;

    // Switches the scene and runs one nested update with elapsed time 0 before returning.
    void ChangeScene(Scenes scene);
    Scenes getScenes() const { return nowScene; }

    // ---- The frame ----

    // The engine services and the first scene: the catalog's one instance, the drawing service
    // with the game font, the controller's part images, audio with the default volumes, input and
    // touch, the resource folders, the system sounds, the loading font, a fresh game state and
    // the logo scene.
    void initialize() override;
    // One frame of `elapsed` seconds (unclamped; the clamp happens inside).
    void update(float elapsed) override;
    // Tears the services down; nothing calls it during a run.
    void finalize() override;
    // Queues the current scene's 2D drawing (and the first loading text).
    void draw();

    // ---- Save, load, reset ----

    // A fresh field scene; with dataReset a fresh game state first; with loadMap the field
    // changes to the start settings' resume point. Without start settings the scene becomes NONE.
    void DoReset(bool dataReset, bool loadMap);
    // Records the field's resume point in the start settings and writes slot `index`. False
    // (logged) when nothing was written: no field scene with a map and a hero, no store, or a
    // failed write.
    bool DoSave(int index);
    // Reads slot `index` (an unreadable slot gives a new game), applies its volumes and restarts
    // the field at its resume point.
    void DoLoad(int index);

    // ---- The task queue ----

    // A task runs once per update after the scene step until it returns false.
    using TaskFunction = std::function<bool()>;
    void pushTask(TaskFunction task);
    void pushTask(std::string nickname, TaskFunction task);
    // Removes every queued task with that nickname (the plain pushTask uses "").
    void clearTask(const std::string& nickname);
    size_t taskCount() const { return taskList.size(); }

    // ---- Services for scenes and windows ----

    bool IsTestPlayMode = false;
    // True when the game settings' battle type is the 2D battle screen.
    bool IsBattle2D() const;
    // Screen width divided by height.
    float getScreenAspect() const;
    // The field's pause-menu window parameters; null before the first field scene exists.
    CommonWindowParamSet* getMenuParamSet();
    bool isDebugWindowVisible() const { return false; }
    bool isDebugWindowFocused() const { return false; }
    // Returns to the title; nothing calls it.
    void Exit();
    // The drawing service's resource folders: "./", the catalog's common folder, then the folder
    // of every downloaded content in use, in the catalog's order.
    void refreshResourcePath();
    // Sets `id` to -1, then to the loaded sound of the record with that GUID when it is a sound
    // effect record.
    void loadSe(int& id, const Common::Guid& guid);
    // Queues the bobbing "Now Loading ..." text.
    void DrawLoadingText();

    // ---- The host's view of the game (GameSituation) ----

    // Logo and title by the current scene; Other for the rest.
    Screen situationScreen() const override;
    // The field scene's situation; false without a field scene.
    bool situationField(Field& field) const override;
    // The pause menu's shared state is not hidden.
    bool situationMenuOpen() const override;
    const Common::Rom::GameSettings* situationSettings() const override;

    // ---- Text placeholders ----

    // The text with its placeholders replaced from the current game state: \v[n] and
    // \Variable[n] variable n, \s[n] string variable n, \h[n] the name of the n-th hero record,
    // \#[name] and \$[name] the variable and string variable of that name, \H[name] the hero of
    // that record name. A doubled backslash gives one backslash. A name or number that names
    // nothing gives "0" for variables and an empty text otherwise.
    std::string replaceForFormat(const std::string& str) const;
    // The value of one placeholder of that kind and argument.
    std::string evaluatePlaceholder(TextPlaceholders::Kind kind, std::string_view argument) const;
    // The variable, or the hero's name, numbered between the last "[" and the last "]" of a
    // whole placeholder text.
    std::string variableEvaluator(const std::string& placeholder) const;
    std::string heroNameEvaluator(const std::string& placeholder) const;

    // ---- Fields ----

    Common::Catalog* catalog = nullptr;
    std::unique_ptr<Common::GameData::GameDataManager> data;
    LoadedSe se;
    std::shared_ptr<TitleScene> titleScene;
    std::shared_ptr<MapScene> mapScene;
    std::shared_ptr<BattleTestScene> battleTestScene;
    std::unique_ptr<Common::DebugSettings> debugSettings;
    // Not available on this platform; always null.
    DebugDialog* debugDialog = nullptr;
    static const BrisalMath::Vector2 halfOffset;
    bool isDrawInitializeLoadingText = false;
    Scenes nowScene = Scenes::NONE;
    std::unique_ptr<BrisalIO::Controller> controller;
    std::shared_ptr<BrisalGfx::Font> loadingFont;
    std::shared_ptr<LogoScene> logoScene;
    int askExitFrame = -1;
    float posY = 0;
    int cnt = 0;
    static constexpr double JUMP_HEIGHT = 16.0;
    static constexpr double SPEED = 16.0;

private:
    struct QueuedTask {
        std::string nickname;
        // Shared with the pass's copy of the queue, so that what a task keeps between its calls
        // (a countdown, a phase) lives on from one frame to the next.
        std::shared_ptr<TaskFunction> task;
        std::uint64_t serial = 0; // tells apart two pushes of equal-looking tasks
    };

    void startState();
    void applyTestPlay(const TestPlayStep& step);
    void stepScene();
    void runTasks();

    std::vector<QueuedTask> taskList;
    // The scene the last change went to (the start state sets nowScene before it changes).
    Scenes changedTo = Scenes::NONE;
    std::uint64_t nextTaskSerial = 0;

    static inline bool sPushedAndroidBackButton = false;
    static inline std::vector<std::string> sProcessArguments;
};

} // namespace Morva::Engine
