#pragma once
// The app-state tracker: turns the host's pause and focus notices into the bus events APP_ISBACKGROUND
// and APP_ISFOCUS on KERNEL_EVT, and runs the callbacks bound by name to each.
#include "publisher/GameEventMgr.h"
#include "publisher/SingletonScene.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace com::varnok::playforge {

class PFAppState : public SingletonScene<PFAppState> {
public:
    using Callback = std::function<void()>;

    PFAppState();
    ~PFAppState() override;

    bool isPause = false;
    bool isFocus = false;
    // Name (exact) → callback, in insertion order.
    std::vector<std::pair<std::string, Callback>> OnGameInBackgroudEvents;
    std::vector<std::pair<std::string, Callback>> OnGameIsFocusedEvents;

    void Initialize() {}
    // Adds the callback under the name, or replaces the one of that name.
    void BindEvent_OnGameInBackgroud(Callback callback, const std::string& name);
    void BindEvent_OnGameIsFocused(Callback callback, const std::string& name);
    // Removes the name from both tables.
    void UnBindEvent(const std::string& name);

    // The host's notices.
    void OnApplicationPause(bool state);
    void OnApplicationFocus(bool state);

    void OnGameInBackgroud(std::int32_t key, const EventParams& params);
    void OnGameIsFocused(std::int32_t key, const EventParams& params);

private:
    void RegisterInternalEvents();
    void UnRegisterInternalEvents();
    int lifecycleListener_ = 0;
};

} // namespace com::varnok::playforge
