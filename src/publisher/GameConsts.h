#pragma once
// The app's facts as the publisher layer uses them: its bundle identifier, the platform it runs on,
// and the store links made from them. Main thread only.
#include <string>

namespace com::varnok::playforge {

// The platforms the publisher layer tells apart; this program runs as a desktop player.
enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer };

class GameConsts {
public:
    // The app's bundle identifier, set once at boot ("com.varnok.morva" until then).
    static constexpr const char* DEFAULT_BUNDLE_ID = "com.varnok.morva";
    static inline std::string BUNDLE_ID = DEFAULT_BUNDLE_ID;
    static constexpr const char* PUBLISHER_HOME = "https://www.varnok.com/";

    // The platform this program runs on.
    static RuntimePlatform currentPlatform() { return RuntimePlatform::LinuxPlayer; }

    // The store page of the app: "market://details?id=" and the bundle id on Android, the store's
    // app page for the store id on iOS, the publisher's home page elsewhere.
    static std::string GAME_INFO_URL(RuntimePlatform platform = currentPlatform());
    // The store's review page on iOS; as GAME_INFO_URL elsewhere.
    static std::string GAME_REVIEW_URL(RuntimePlatform platform = currentPlatform());
};

} // namespace com::varnok::playforge
