/*
 * Keeps a process-wide table of hooks keyed by full class name. A script's file name goes through
 * classNameOf to give the key for find; add takes only keys of that form, so the empty result for
 * a bad name never matches.
 */
#include "script/ScriptHooks.h"

#include <map>

namespace Morva::Engine {

namespace {

// By class name, so that a look-up never reaches anything but what was registered.
std::map<std::string, ScriptHooks::Hook, std::less<>> sHooks;

} // namespace

bool ScriptHooks::add(const std::string& className, Hook hook) {
    if (!hook.start || !className.starts_with(CLASS_PREFIX)) return false;
    if (!isValidName(std::string_view(className).substr(CLASS_PREFIX.size()))) return false;
    return sHooks.emplace(className, std::move(hook)).second;
}

void ScriptHooks::remove(const std::string& className) {
    sHooks.erase(className);
}

// The pointer stays valid while other hooks come and go, until this entry is removed or the table
// cleared.
const ScriptHooks::Hook* ScriptHooks::find(const std::string& className) {
    const auto it = sHooks.find(className);
    return it == sHooks.end() ? nullptr : &it->second;
}

bool ScriptHooks::isValidName(std::string_view name) {
    if (name.empty()) return false;
    for (const char ch : name) {
        const bool ok =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok) return false;
    }
    return true;
}

std::string ScriptHooks::classNameOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    // Only the last extension goes: "Door.cs" gives "LUMO.Door", but "a.b.cs" leaves "a.b" and is
    // refused.
    const std::string_view stem = dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
    if (!isValidName(stem)) return {};
    return std::string(CLASS_PREFIX) + std::string(stem);
}

void ScriptHooks::clear() {
    sHooks.clear();
}

} // namespace Morva::Engine
