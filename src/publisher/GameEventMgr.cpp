/*
 * Keeps one doubly linked chain of listeners per (layer, event id) and runs a chain when its event
 * is sent. The public overloads turn enum values into numbers and meet in the private subscribe
 * and send, which check the range and find the chain. Listeners run synchronously inside Send and
 * may change the bus meanwhile, so shared ownership of chains and nodes keeps what is being fired
 * alive.
 */
#include "publisher/GameEventMgr.h"

#include "platform/Log.h"

namespace com::varnok::playforge {

using Morva::Platform::Log;

std::string eventName(TGlobalEvents event) {
    switch (event) {
    case TGlobalEvents::PAUSE_GAME:
        return "PAUSE_GAME";
    case TGlobalEvents::LIVE_GAME:
        return "LIVE_GAME";
    case TGlobalEvents::APP_ISBACKGROUND:
        return "APP_ISBACKGROUND";
    case TGlobalEvents::APP_ISFOCUS:
        return "APP_ISFOCUS";
    case TGlobalEvents::UI_LOCALIZE:
        return "UI_LOCALIZE";
    case TGlobalEvents::RECORD_PURCHASE_REQUEST:
        return "RECORD_PURCHASE_REQUEST";
    case TGlobalEvents::RECORD_PURCHASE_PURCHASE_SUCCESS:
        return "RECORD_PURCHASE_PURCHASE_SUCCESS";
    case TGlobalEvents::RECORD_PURCHASE_PURCHASE_FAIL:
        return "RECORD_PURCHASE_PURCHASE_FAIL";
    case TGlobalEvents::RECORD_PURCHASE_PURCHASE_SUCCESSONLY:
        return "RECORD_PURCHASE_PURCHASE_SUCCESSONLY";
    }
    // Reached by a number cast to the enum without a named value, such as 1005, which gives
    // "1005".
    return std::to_string(static_cast<std::int32_t>(event));
}

// ---- ListenerWrap ----

bool GameEventMgr::ListenerWrap::Add(const OnEvent& listener) {
    // Refusing equal listeners keeps at most one of each in a chain, which lets Remove stop at its
    // first match.
    for (Node* n = head_.get(); n; n = n->next.get())
        if (n->listener == listener) return false;
    // Links forward own the next node and links back are plain pointers, so neighbours do not keep
    // each other alive in a cycle.
    auto node = std::make_shared<Node>(Node{listener, nullptr, tail_, true});
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node.get();
    return true;
}

void GameEventMgr::ListenerWrap::Remove(const OnEvent& listener) {
    for (Node* n = head_.get(); n; n = n->next.get()) {
        if (!(n->listener == listener)) continue;
        // Hold the node while it is unlinked: a pass that is firing it still reads it.
        std::shared_ptr<Node> self = n->prev ? n->prev->next : head_;
        // Taken before n->next is cleared below, since both neighbours still have to be joined.
        std::shared_ptr<Node> next = n->next;
        if (n->prev)
            n->prev->next = next;
        else
            head_ = next;
        if (next)
            next->prev = n->prev;
        else
            tail_ = n->prev;
        n->next = nullptr;
        n->prev = nullptr;
        // Fire reads this flag after the call to learn that the node has left the chain.
        n->linked = false;
        return;
    }
}

bool GameEventMgr::ListenerWrap::Fire(std::int32_t key, const EventParams& params) {
    std::shared_ptr<Node> node = head_;
    while (node) {
        // Remove clears the node's own link, so the successor is saved first. With A, B, C, when A
        // removes itself the pass still goes on to B.
        std::shared_ptr<Node> before = node->next;
        // `node` keeps the listener alive even when the call unsubscribes it, so it is called in place.
        node->listener(key, params);
        // Still in the chain: go on with its successor as it is now (which may have been added by the
        // call); removed by the call: go on with the successor it had before.
        node = node->linked && node->next ? node->next : before;
    }
    return true;
}

// ---- GameEventMgr ----

GameEventMgr::GameEventMgr() {
    mAllListenerMap.reserve(50);
}

std::int32_t GameEventMgr::busKey(std::int32_t layer, std::int32_t event) {
    // Computed unsigned so that a large layer wraps instead of overflowing a signed shift. Layer 1
    // with event 1004 gives 65536 + 1004 = 66540.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(layer) << 16) +
                                     static_cast<std::uint32_t>(event));
}

bool GameEventMgr::subscribe(std::int32_t event, const std::string& name, const OnEvent& listener,
                             std::int32_t layer) {
    if (event > TEventLayer::maxEventCount) {
        Log::warning("键值超出TEventLayer的极限范围:" + name);
        return false;
    }
    auto& wrap = mAllListenerMap[{layer, event}];
    // The map's index operator has just made a null pointer if the pair was new.
    if (!wrap) wrap = std::make_shared<ListenerWrap>();
    if (!wrap->Add(listener)) {
        Log::warning("Already Register Same Event:" + name);
        return false;
    }
    return true;
}

bool GameEventMgr::send(std::int32_t event, std::int32_t layer, const EventParams& params) {
    if (event > TEventLayer::maxEventCount) {
        // No named event lies out of range, so the number is its name.
        Log::warning("键值超出TEventLayer的极限范围:" + std::to_string(event));
        return false;
    }
    auto it = mAllListenerMap.find({layer, event});
    if (it == mAllListenerMap.end()) return false;
    // Own reference to the chain: a listener may call CleanUp, which erases the map entry, and the
    // pass still finishes. The iterator is not used after this, as a listener's Subscribe may
    // rehash the map.
    std::shared_ptr<ListenerWrap> wrap = it->second;
    return wrap->Fire(busKey(layer, event), params);
}

bool GameEventMgr::Subscribe(TGlobalEvents event, const OnEvent& listener, TEventLayer::LayerEnum layer) {
    // The name serves only the warnings; the chain is found by number, so both overloads reach the
    // same one.
    return subscribe(static_cast<std::int32_t>(event), eventName(event), listener, layer);
}

bool GameEventMgr::Subscribe(std::int32_t event, const OnEvent& listener, TEventLayer::LayerEnum layer) {
    return subscribe(event, std::to_string(event), listener, layer);
}

bool GameEventMgr::Send(TGlobalEvents event, TEventLayer::LayerEnum layer, const EventParams& params) {
    return send(static_cast<std::int32_t>(event), layer, params);
}

bool GameEventMgr::Send(std::int32_t event, TEventLayer::LayerEnum layer, const EventParams& params) {
    return send(event, layer, params);
}

void GameEventMgr::Unsubscribe(TGlobalEvents event, const OnEvent& listener, TEventLayer::LayerEnum layer) {
    Unsubscribe(static_cast<std::int32_t>(event), listener, layer);
}

void GameEventMgr::Unsubscribe(std::int32_t event, const OnEvent& listener, TEventLayer::LayerEnum layer) {
    // Looked up with find, because indexing would create a chain for an unknown event and make
    // Send return true for it.
    auto it = mAllListenerMap.find({layer, event});
    if (it != mAllListenerMap.end()) it->second->Remove(listener);
}

void GameEventMgr::CleanUp(TEventLayer::LayerEnum layer) {
    // The map key is the (layer, event id) pair, so first.first is the layer.
    std::erase_if(mAllListenerMap, [layer](const auto& entry) { return entry.first.first == layer; });
}

void GameEventMgr::CleanUpAll() {
    mAllListenerMap = {};
    // The fresh map has lost the constructor's reservation, so it is made again.
    mAllListenerMap.reserve(50);
}

} // namespace com::varnok::playforge
