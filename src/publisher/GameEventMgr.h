#pragma once
// The publisher's event bus: listeners per (layer, event id), fired in subscription order.
//
// Sections: event layers and global events; listeners (OnEvent); the bus (GameEventMgr).
//
// A listener receives the bus key (layer << 16) + event id and the sender's parameter list. Events
// are kept apart by the pair (layer, id), so id 65536 on one layer and id 0 on the next are different
// events although their keys are the same number. Main thread only.
#include "publisher/Singleton.h"

#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace com::varnok::playforge {

// ---- Event layers and global events ----

struct TEventLayer {
    enum LayerEnum : std::int32_t {
        KERNEL_EVT = 0,
        UI_EVT = 1,
        AUDIO_EVT = 2,
        GAMEPLAY_EVT = 3,
        PLAYFORGE_INTERNAL = 4,
    };
    // The size of one layer's event range.
    static constexpr std::int32_t maxEventCount = 65536;
};

enum class TGlobalEvents : std::int32_t {
    PAUSE_GAME = 1000,
    LIVE_GAME = 1001,
    APP_ISBACKGROUND = 1002,
    APP_ISFOCUS = 1003,
    UI_LOCALIZE = 1004,
    RECORD_PURCHASE_REQUEST = 6000,
    RECORD_PURCHASE_PURCHASE_SUCCESS = 6001,
    RECORD_PURCHASE_PURCHASE_FAIL = 6002,
    RECORD_PURCHASE_PURCHASE_SUCCESSONLY = 6003,
};

// The enum's name ("PAUSE_GAME"), or the number for a value without one.
std::string eventName(TGlobalEvents event);

// ---- Listeners ----

using EventParams = std::vector<std::any>;

// A listener: a target object and one of its operations (or a plain function). Two listeners are
// equal when they name the same target and the same operation.
class OnEvent {
public:
    using Call = std::function<void(std::int32_t key, const EventParams& params)>;

    template <class T>
    OnEvent(T* target, void (T::*method)(std::int32_t, const EventParams&))
        : target_(target), type_(typeid(T)),
          call_([target, method](std::int32_t key, const EventParams& p) { (target->*method)(key, p); }) {
        static_assert(sizeof(method) <= sizeof(method_));
        std::memcpy(method_, &method, sizeof(method));
        methodSize_ = sizeof(method);
    }
    OnEvent(void (*function)(std::int32_t, const EventParams&))
        : target_(nullptr), type_(typeid(void)), call_(function) {
        std::memcpy(method_, &function, sizeof(function));
        methodSize_ = sizeof(function);
    }

    void operator()(std::int32_t key, const EventParams& params) const { call_(key, params); }
    friend bool operator==(const OnEvent& a, const OnEvent& b) {
        return a.target_ == b.target_ && a.type_ == b.type_ && a.methodSize_ == b.methodSize_ &&
               std::memcmp(a.method_, b.method_, a.methodSize_) == 0;
    }

private:
    const void* target_;
    std::type_index type_;
    unsigned char method_[2 * sizeof(void*)] = {};
    size_t methodSize_ = 0;
    Call call_;
};

// ---- The bus ----

class GameEventMgr : public Singleton<GameEventMgr> {
public:
    // The listeners of one event, in subscription order.
    class ListenerWrap {
    public:
        // False when an equal listener is already in the chain.
        bool Add(const OnEvent& listener);
        void Remove(const OnEvent& listener);
        // Calls each listener with (key, params). A listener may remove itself or others, or add new
        // ones, while it runs: one added to this chain during the pass runs in the same pass. True.
        bool Fire(std::int32_t key, const EventParams& params);
        bool empty() const { return !head_; }

    private:
        struct Node {
            OnEvent listener;
            std::shared_ptr<Node> next;
            Node* prev = nullptr;
            bool linked = true;
        };
        std::shared_ptr<Node> head_;
        Node* tail_ = nullptr;
    };

    // False, with a warning, for an event id above 65536 or a listener already subscribed.
    bool Subscribe(TGlobalEvents event, const OnEvent& listener, TEventLayer::LayerEnum layer);
    bool Subscribe(std::int32_t event, const OnEvent& listener, TEventLayer::LayerEnum layer);
    // False for an event id above 65536 (with a warning) and for an event nobody subscribed to; true
    // when the event has a chain, even an empty one.
    bool Send(TGlobalEvents event, TEventLayer::LayerEnum layer, const EventParams& params = {});
    bool Send(std::int32_t event, TEventLayer::LayerEnum layer, const EventParams& params = {});
    // Removes an equal listener; the emptied chain stays.
    void Unsubscribe(TGlobalEvents event, const OnEvent& listener, TEventLayer::LayerEnum layer);
    void Unsubscribe(std::int32_t event, const OnEvent& listener, TEventLayer::LayerEnum layer);
    // Forgets every event of the layer.
    void CleanUp(TEventLayer::LayerEnum layer);
    void CleanUpAll();
    void InitModule() {}

    // The key listeners receive: (layer << 16) + event id.
    static std::int32_t busKey(std::int32_t layer, std::int32_t event);

private:
    friend class SingletonCreator;
    GameEventMgr();

    struct PairHash {
        size_t operator()(const std::pair<std::int32_t, std::int32_t>& k) const {
            return std::hash<std::int64_t>()((static_cast<std::int64_t>(k.first) << 32) ^
                                             static_cast<std::uint32_t>(k.second));
        }
    };
    bool subscribe(std::int32_t event, const std::string& name, const OnEvent& listener, std::int32_t layer);
    bool send(std::int32_t event, std::int32_t layer, const EventParams& params);

    // Keyed by (layer, event id). Chains are shared so that one being fired outlives a CleanUp.
    std::unordered_map<std::pair<std::int32_t, std::int32_t>, std::shared_ptr<ListenerWrap>, PairHash>
        mAllListenerMap;
};

} // namespace com::varnok::playforge
