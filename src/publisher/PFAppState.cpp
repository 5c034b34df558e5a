/*
 * Combines the host's pause and focus notices into two bus events and runs the callbacks bound to
 * each. The host listener stores the flags, OnApplicationFocus sends the event, and the bus calls
 * back into OnGameInBackgroud or OnGameIsFocused, which run their table. The constructor connects
 * both the bus and the host listener, and the destructor must disconnect both because they hold
 * this object's address.
 */
#include "publisher/PFAppState.h"

#include "platform/AppLifecycle.h"
#include "platform/Log.h"

namespace com::varnok::playforge {

using namespace Morva::Platform;

namespace {

void bind(std::vector<std::pair<std::string, PFAppState::Callback>>& table, PFAppState::Callback callback,
          const std::string& name) {
    for (auto& entry : table)
        if (entry.first == name) {
            // Replacing in place keeps the name's position in the running order.
            entry.second = std::move(callback);
            return;
        }
    table.emplace_back(name, std::move(callback));
}

void runAll(const std::vector<std::pair<std::string, PFAppState::Callback>>& table) {
    // A copy: a callback may bind or unbind names while the table runs.
    const auto calls = table;
    // Because the copy is walked, a callback unbound during the run is still called in it, and one
    // bound during the run waits for the next event. Empty callbacks are skipped, as calling an
    // empty std::function throws.
    for (const auto& entry : calls)
        if (entry.second) entry.second();
}

} // namespace

PFAppState::PFAppState() {
    RegisterInternalEvents();
    AppLifecycle::Listener listener;
    listener.pause = [this](bool state) {
        // Notices are accepted while there is no scene object yet, but not once the object is
        // destroyed.
        if (!object() || !object()->isDestroyed()) OnApplicationPause(state);
    };
    listener.focus = [this](bool state) {
        if (!object() || !object()->isDestroyed()) OnApplicationFocus(state);
    };
    lifecycleListener_ = AppLifecycle::addListener(std::move(listener));
}

PFAppState::~PFAppState() {
    forgetInstance();
    AppLifecycle::removeListener(lifecycleListener_);
    UnRegisterInternalEvents();
}

void PFAppState::RegisterInternalEvents() {
    GameEventMgr& bus = GameEventMgr::Instance();
    bus.Subscribe(TGlobalEvents::APP_ISBACKGROUND, OnEvent(this, &PFAppState::OnGameInBackgroud),
                  TEventLayer::KERNEL_EVT);
    bus.Subscribe(TGlobalEvents::APP_ISFOCUS, OnEvent(this, &PFAppState::OnGameIsFocused),
                  TEventLayer::KERNEL_EVT);
}

void PFAppState::UnRegisterInternalEvents() {
    GameEventMgr& bus = GameEventMgr::Instance();
    // The handler is rebuilt from the same object, method and layer as in RegisterInternalEvents;
    // keep the two lists in step.
    bus.Unsubscribe(TGlobalEvents::APP_ISBACKGROUND, OnEvent(this, &PFAppState::OnGameInBackgroud),
                    TEventLayer::KERNEL_EVT);
    bus.Unsubscribe(TGlobalEvents::APP_ISFOCUS, OnEvent(this, &PFAppState::OnGameIsFocused),
                    TEventLayer::KERNEL_EVT);
    OnGameInBackgroudEvents.clear();
    OnGameIsFocusedEvents.clear();
}

void PFAppState::BindEvent_OnGameInBackgroud(Callback callback, const std::string& name) {
    bind(OnGameInBackgroudEvents, std::move(callback), name);
}

void PFAppState::BindEvent_OnGameIsFocused(Callback callback, const std::string& name) {
    bind(OnGameIsFocusedEvents, std::move(callback), name);
}

void PFAppState::UnBindEvent(const std::string& name) {
    std::erase_if(OnGameInBackgroudEvents, [&](const auto& e) { return e.first == name; });
    std::erase_if(OnGameIsFocusedEvents, [&](const auto& e) { return e.first == name; });
}

void PFAppState::OnApplicationPause(bool state) {
    isPause = state;
}

void PFAppState::OnApplicationFocus(bool state) {
    isFocus = state;
    GameEventMgr& bus = GameEventMgr::Instance();
    // Only focus notices send events, and both need isPause. Pause(true) then focus(false) sends
    // APP_ISBACKGROUND; focus(true) while isPause still holds sends APP_ISFOCUS; after
    // pause(false), focus(true) sends nothing.
    if (state && isPause) bus.Send(TGlobalEvents::APP_ISFOCUS, TEventLayer::KERNEL_EVT, {});
    if (isPause && !isFocus) bus.Send(TGlobalEvents::APP_ISBACKGROUND, TEventLayer::KERNEL_EVT, {});
}

void PFAppState::OnGameInBackgroud(std::int32_t, const EventParams&) {
    Log::info("[PFAppState]应用切入到了后台");
    runAll(OnGameInBackgroudEvents);
}

void PFAppState::OnGameIsFocused(std::int32_t, const EventParams&) {
    Log::info("[PFAppState]应用回到了前台");
    runAll(OnGameIsFocusedEvents);
}

} // namespace com::varnok::playforge
