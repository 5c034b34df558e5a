#pragma once
// The publisher's portal as this installation is set up: where the portal is (an https address;
// empty switches the portal off), the store id of the app, whether the device counts as online,
// the certificate file the portal's certificate is checked against (empty: the system's), whether
// portal links may be handed to the desktop's opener, and the device's language for the panel.
// Read once from the environment by the app; tests set their own. Main thread only.
#include <string>

namespace com::varnok::playforge {

struct PortalSettings {
    // Base address of the portal, e.g. "https://portal.example.com"; empty: no portal.
    std::string portalAddress;
    // The app's store id (store links and the rate prompt); empty: none.
    std::string storeId;
    // Internet reachability as the device reports it; off unless set.
    bool online = false;
    // A PEM file of certificate authorities trusted for the portal; empty: the system's.
    std::string caFile;
    // Whether a clicked portal link is handed to xdg-open; off: links are only logged.
    bool openLinks = false;
    // The device's language name ("Japanese", "Chinese", "ChineseTraditional", "English", ...).
    std::string language = "English";

    // MORVA_PORTAL_URL, MORVA_STORE_ID, MORVA_ONLINE ("1", "true" or "yes"), MORVA_PORTAL_CA_FILE,
    // MORVA_OPEN_LINKS ("1", "true" or "yes"); the language stays English (the app sets it).
    static PortalSettings fromEnvironment();

    // The settings in force (the defaults above until set).
    static const PortalSettings& current();
    static void set(PortalSettings settings);
    // Back to the defaults (the run-state reset).
    static void reset();
};

} // namespace com::varnok::playforge
