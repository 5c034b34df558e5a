/*
 * Holds the one PortalSettings object in force and builds another from environment variables;
 * fromEnvironment only returns its result, which takes effect once passed to set().
 */
#include "publisher/PortalSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace com::varnok::playforge {

namespace {

// Never destroyed: components torn down at exit may still read it.
PortalSettings& settings() {
    static auto* s = new PortalSettings;
    return *s;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one give the same empty text.
    return value ? std::string(value) : std::string();
}

bool environmentFlag(const char* name) {
    std::string value = environment(name);
    // Lower-casing lets "TRUE" and "Yes" count; other words, such as "on", mean off. The unsigned
    // char parameter matters because tolower is undefined for negative values.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "1" || value == "true" || value == "yes";
}

} // namespace

PortalSettings PortalSettings::fromEnvironment() {
    PortalSettings s;
    s.portalAddress = environment("MORVA_PORTAL_URL");
    s.storeId = environment("MORVA_STORE_ID");
    s.online = environmentFlag("MORVA_ONLINE");
    s.caFile = environment("MORVA_PORTAL_CA_FILE");
    s.openLinks = environmentFlag("MORVA_OPEN_LINKS");
    return s;
}

const PortalSettings& PortalSettings::current() {
    // The reference follows later set() and reset() calls, so copy a value that must stay fixed.
    return settings();
}

void PortalSettings::set(PortalSettings s) {
    settings() = std::move(s);
}

void PortalSettings::reset() {
    settings() = PortalSettings{};
}

} // namespace com::varnok::playforge
