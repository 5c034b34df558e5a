/*
 * Drives the event bus singleton with small listeners that append to a trace vector, then compares
 * that trace with the calls expected and their order. A listener is identified by its target
 * together with its member function, so an OnEvent built anew from the same pair stands for the
 * same listener. The key a listener receives joins the layer and the event as layer * 65536 +
 * event, and the expected traces spell that sum out. The listeners and traces are locals of the
 * tests while the bus is shared, so a subscription must not be fired after its test's locals are
 * gone.
 */
#include "PublisherFixture.h"

#include "platform/Log.h"

#include <string>
#include <vector>

namespace com::varnok::playforge::testing {
namespace {

using Morva::Platform::LogCapture;

// A listener that writes its name and the key it saw into a shared trace.
struct Recorder {
    std::string name;
    // Not owned: the vector must outlive each Send that can reach this recorder.
    std::vector<std::string>* trace;
    void On(std::int32_t key, const EventParams&) { trace->push_back(name + ":" + std::to_string(key)); }
};

using EventBusTest = PublisherTest;

TEST_F(EventBusTest, EventIdsUpTo65536AreAcceptedAndLargerOnesRefused) {
    struct Case {
        std::int32_t event;
        bool accepted;
    };
    // The limit is inclusive. 65536 is accepted although in layer 0 it yields 0 * 65536 + 65536,
    // the same key as event 0 in layer 1.
    const Case cases[] = {{0, true}, {65535, true}, {65536, true}, {65537, false}, {1 << 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        std::vector<std::string> trace;
        Recorder r{"r", &trace};
        GameEventMgr& bus = GameEventMgr::Instance();
        LogCapture log;
        EXPECT_EQ(bus.Subscribe(c.event, OnEvent(&r, &Recorder::On), TEventLayer::UI_EVT), c.accepted);
        EXPECT_EQ(bus.Send(c.event, TEventLayer::UI_EVT), c.accepted);
        // One capture spans both calls, so this shows that a refused id is logged, not which of
        // the two calls logged it.
        EXPECT_EQ(log.contains("键值超出TEventLayer的极限范围:" + std::to_string(c.event)), !c.accepted);
        EXPECT_EQ(trace.size(), c.accepted ? 1u : 0u);
        // The recorder and trace die with this iteration, so the subscription has to go first, or
        // the bus would keep a pointer to a dead target.
        bus.Unsubscribe(c.event, OnEvent(&r, &Recorder::On), TEventLayer::UI_EVT);
    }
}

TEST_F(EventBusTest, DuplicateListenersAreRefusedAndCalledOnce) {
    std::vector<std::string> trace;
    Recorder a{"a", &trace}, b{"b", &trace};
    GameEventMgr& bus = GameEventMgr::Instance();
    EXPECT_TRUE(bus.Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent(&a, &Recorder::On), TEventLayer::AUDIO_EVT));
    {
        LogCapture log;
        // The second OnEvent is a new object with an equal target and operation, which is enough
        // for the refusal.
        EXPECT_FALSE(
            bus.Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent(&a, &Recorder::On), TEventLayer::AUDIO_EVT));
        EXPECT_TRUE(log.contains("Already Register Same Event:PAUSE_GAME"));
    }
    // Another target with the same operation is another listener.
    EXPECT_TRUE(bus.Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent(&b, &Recorder::On), TEventLayer::AUDIO_EVT));
    EXPECT_TRUE(bus.Send(TGlobalEvents::PAUSE_GAME, TEventLayer::AUDIO_EVT));
    // The audio layer contributes 2 * 65536 = 131072 and the event 1000, so both listeners see
    // 132072.
    const std::string key = std::to_string((2 << 16) + 1000);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:" + key, "b:" + key}));
}

TEST_F(EventBusTest, EventsAreKeptApartByLayerAndCleanUpTakesOneLayer) {
    std::vector<std::string> trace;
    // The names tell the first two recorders apart, since the keys they record are equal.
    Recorder last{"kernel65536", &trace}, first{"ui0", &trace}, other{"ui5", &trace};
    GameEventMgr& bus = GameEventMgr::Instance();
    ASSERT_TRUE(bus.Subscribe(65536, OnEvent(&last, &Recorder::On), TEventLayer::KERNEL_EVT));
    ASSERT_TRUE(bus.Subscribe(0, OnEvent(&first, &Recorder::On), TEventLayer::UI_EVT));
    ASSERT_TRUE(bus.Subscribe(5, OnEvent(&other, &Recorder::On), TEventLayer::UI_EVT));
    // Both carry the key 65536, yet each send reaches only its own event.
    bus.Send(65536, TEventLayer::KERNEL_EVT);
    bus.Send(0, TEventLayer::UI_EVT);
    EXPECT_EQ(trace, (std::vector<std::string>{"kernel65536:65536", "ui0:65536"}));

    // Event 0 of the UI layer shares its key with the event removed here, so a clean-up that went
    // by key alone would take it too.
    bus.CleanUp(TEventLayer::KERNEL_EVT);
    EXPECT_FALSE(bus.Send(65536, TEventLayer::KERNEL_EVT));
    EXPECT_TRUE(bus.Send(0, TEventLayer::UI_EVT));
    EXPECT_TRUE(bus.Send(5, TEventLayer::UI_EVT));
    bus.CleanUpAll();
    EXPECT_FALSE(bus.Send(0, TEventLayer::UI_EVT));
}

TEST_F(EventBusTest, SendReportsWhetherTheEventHasAChain) {
    std::vector<std::string> trace;
    Recorder r{"r", &trace};
    GameEventMgr& bus = GameEventMgr::Instance();
    // Nothing has subscribed to this event yet, so there is no chain and the result is false.
    EXPECT_FALSE(bus.Send(TGlobalEvents::APP_ISFOCUS, TEventLayer::KERNEL_EVT));
    bus.Subscribe(TGlobalEvents::APP_ISFOCUS, OnEvent(&r, &Recorder::On), TEventLayer::KERNEL_EVT);
    bus.Unsubscribe(TGlobalEvents::APP_ISFOCUS, OnEvent(&r, &Recorder::On), TEventLayer::KERNEL_EVT);
    // The emptied chain stays: true, and nobody is called.
    EXPECT_TRUE(bus.Send(TGlobalEvents::APP_ISFOCUS, TEventLayer::KERNEL_EVT));
    EXPECT_TRUE(trace.empty());
}

// Listeners that change the chain while it fires.
struct SelfRemover {
    std::vector<std::string>* trace;
    void On(std::int32_t, const EventParams&) {
        trace->push_back("remover");
        // Event 7 and the layer are written out here and must match the subscription in the test,
        // or the removal would find nothing.
        GameEventMgr::Instance().Unsubscribe(7, OnEvent(this, &SelfRemover::On), TEventLayer::GAMEPLAY_EVT);
    }
};
struct Adder {
    std::vector<std::string>* trace;
    Recorder* late;
    void On(std::int32_t, const EventParams&) {
        trace->push_back("adder");
        // Runs on each pass. From the second pass on the listener is already in the chain, so the
        // duplicate rule keeps it from being called twice.
        GameEventMgr::Instance().Subscribe(7, OnEvent(late, &Recorder::On), TEventLayer::GAMEPLAY_EVT);
    }
};

TEST_F(EventBusTest, ListenersMayRemoveThemselvesOrAddOthersDuringAPass) {
    std::vector<std::string> trace;
    SelfRemover remover{&trace};
    Recorder middle{"middle", &trace}, late{"late", &trace};
    Adder adder{&trace, &late};
    GameEventMgr& bus = GameEventMgr::Instance();
    bus.Subscribe(7, OnEvent(&remover, &SelfRemover::On), TEventLayer::GAMEPLAY_EVT);
    bus.Subscribe(7, OnEvent(&middle, &Recorder::On), TEventLayer::GAMEPLAY_EVT);
    bus.Subscribe(7, OnEvent(&adder, &Adder::On), TEventLayer::GAMEPLAY_EVT);
    // 3 * 65536 + 7 = 196615.
    const std::string key = std::to_string((3 << 16) + 7);
    EXPECT_TRUE(bus.Send(7, TEventLayer::GAMEPLAY_EVT));
    // Removing the first listener must not make the pass skip the one after it, and a listener
    // added at the end is still reached in the same pass.
    EXPECT_EQ(trace, (std::vector<std::string>{"remover", "middle:" + key, "adder", "late:" + key}));

    trace.clear();
    bus.Send(7, TEventLayer::GAMEPLAY_EVT);
    // The remover is gone, and late appears once although the adder has subscribed it a second
    // time.
    EXPECT_EQ(trace, (std::vector<std::string>{"middle:" + key, "adder", "late:" + key}));
}

} // namespace
} // namespace com::varnok::playforge::testing
