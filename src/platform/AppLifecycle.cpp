/*
 * Tracks whether the app is paused and focused, and passes changes on to registered listeners. The
 * entry points check the two flags first, so a repeated window event sends nothing twice. Each
 * send stores the new flag before it notifies, so a listener that asks for the state during a
 * notice gets the new value.
 */
#include "platform/AppLifecycle.h"

#include <utility>
#include <vector>

namespace Morva::Platform {
namespace {

struct State {
    struct Entry {
        int id;
        AppLifecycle::Listener listener;
    };
    std::vector<Entry> listeners;
    int nextId = 1;
    bool paused = false;
    bool focused = true;
};

// Never destroyed: components that outlive static destruction may still remove their listener.
State& state() {
    static State* s = new State;
    return *s;
}

template <class Call> void notify(Call call) {
    // A copy, so that a listener may add or remove listeners while the notice runs.
    const std::vector<State::Entry> entries = state().listeners;
    for (const State::Entry& e : entries) {
        // Each id is looked up again in the live list, so a listener removed by an earlier one in
        // the same notice is not called. One added meanwhile is not in the copy and waits for the
        // next notice.
        bool present = false;
        for (const State::Entry& live : state().listeners)
            present = present || live.id == e.id;
        if (present) call(e.listener);
    }
}

void sendPause(bool paused) {
    state().paused = paused;
    notify([paused](const AppLifecycle::Listener& l) {
        if (l.pause) l.pause(paused);
    });
}

void sendFocus(bool focused) {
    state().focused = focused;
    notify([focused](const AppLifecycle::Listener& l) {
        if (l.focus) l.focus(focused);
    });
}

} // namespace

int AppLifecycle::addListener(Listener listener) {
    State& s = state();
    s.listeners.push_back({s.nextId, std::move(listener)});
    return s.nextId++;
}

void AppLifecycle::removeListener(int id) {
    auto& list = state().listeners;
    std::erase_if(list, [id](const State::Entry& e) { return e.id == id; });
}

void AppLifecycle::enterBackground() {
    if (state().paused) return;
    sendPause(true);
    sendFocus(false);
}

void AppLifecycle::enterForeground() {
    if (!state().paused) return;
    sendFocus(true);
    sendPause(false);
}

void AppLifecycle::focusLost() {
    // Going to the background has already reported the focus as lost, so a later loss while paused
    // is dropped.
    if (state().paused || !state().focused) return;
    sendFocus(false);
}

void AppLifecycle::focusGained() {
    if (state().paused) {
        enterForeground();
        return;
    }
    if (!state().focused) sendFocus(true);
}

void AppLifecycle::quit() {
    notify([](const Listener& l) {
        if (l.quit) l.quit();
    });
}

bool AppLifecycle::paused() {
    return state().paused;
}

bool AppLifecycle::focused() {
    return state().focused;
}

void AppLifecycle::reset() {
    State& s = state();
    // The id counter is not reset, so an id handed out earlier cannot remove a listener added
    // afterwards.
    s.listeners.clear();
    s.paused = false;
    s.focused = true;
}

} // namespace Morva::Platform
