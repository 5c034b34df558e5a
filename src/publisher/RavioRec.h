#pragma once
// The publisher layer's boot object: one component, made by the host entry at start-up on a kept
// object, that starts the framework (tracker, preference store, rate hook, app-state tracker,
// advertisement policy) and runs the launch routine: when the device is online, 2 s after start it
// counts the launch in "APPSTART_TIMES" (held at 100), opens the recommended-games panel and, on the
// fourth to seventh launch, calls the rate hook. A second boot object destroys itself.
#include "platform/Routine.h"
#include "platform/SceneObject.h"

#include <cstdint>

namespace com::varnok::playforge {

class RavioRec : public Morva::Platform::Component {
public:
    static constexpr const char* START_TIMES_KEY = "APPSTART_TIMES";
    static constexpr std::int32_t MAX_START_TIMES = 100;

    static inline std::int32_t app_start_times = 0;

    std::int32_t count = 0;
    bool isShownAd = false;

    ~RavioRec() override;

    // The first boot object found (kept from then on), or null with a logged error.
    static RavioRec* Instance();

    // The boot, once, when the host starts the component.
    void start() override;
    // The launch routine.
    Morva::Platform::Routine TryRateStars();
    void ShowRavioAd();
    void OnGameRefocused();

    // Forgets the kept boot object (the run-state reset).
    static void resetStatics();

private:
    static inline RavioRec* sInstance = nullptr;
    bool destroyedAsSecond_ = false;
};

// The rate-the-app hook: this platform has no native rate prompt, so it only logs.
class PlayforgeAppRate {
public:
    static inline bool isPCEditor = false;
    static inline int shownTimes = 0; // ShowRateApp calls this run (for tests)

    // The prompt settings; nothing reads them.
    static constexpr int DaysUntilPrompt = 0;
    static constexpr int UsesUntilPrompt = 4;
    static constexpr int SignificantEventsUntilPrompt = 1;
    static constexpr int TimeBeforeReminding = 1;
    static constexpr bool DebugMode = false;

    static void Init();
    static void ShowRateApp();
};

} // namespace com::varnok::playforge
