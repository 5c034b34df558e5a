/*
 * Supplies the two steps SingletonScene<T> needs that do not depend on T at compile time: the
 * search of the loaded scenes for an existing component, and the short type name used when a new
 * object must be made.
 */
#include "publisher/SingletonScene.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace com::varnok::playforge {

using namespace Morva::Platform;

std::string singletonTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler hands back a malloc'ed buffer, hence std::free; if it fails, the raw type name
    // is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

Component* findLiveComponent(bool (*isKind)(const Component*)) {
    for (Scene* scene : SceneManager::main().loadedScenes())
        for (SceneObject* root : scene->rootObjects()) {
            if (!root->activeInHierarchy()) continue;
            std::vector<SceneObject*> objects = root->descendants(false);
            // The root's own components are thus tested before those below it.
            objects.insert(objects.begin(), root);
            for (SceneObject* o : objects)
                for (Component* c : o->components())
                    if (!c->isRemoved() && isKind(c)) return c;
        }
    return nullptr;
}

} // namespace com::varnok::playforge
