#pragma once
// SingletonScene<T>: the one T component of the run, found among the host's scene objects or made on a
// new kept object named "[Singleton]" followed by T's type name. Main thread only. The instance is
// forgotten when its object is destroyed, and the next Instance() finds or makes another.
#include "platform/SceneManager.h"
#include "publisher/Singleton.h"

#include <string>
#include <typeinfo>

namespace com::varnok::playforge {

// "PFAppState" for com::varnok::playforge::PFAppState.
std::string singletonTypeName(const std::type_info& type);
// The first live component of that kind on an active object of the loaded scenes, or null.
Morva::Platform::Component* findLiveComponent(bool (*isKind)(const Morva::Platform::Component*));

template <class T> class SingletonScene : public Morva::Platform::Component, public ISingleton {
public:
    ~SingletonScene() override { forgetInstance(); }

    // The component; never null.
    static T& Instance() {
        if (!isLive(mInstance)) mInstance = SingletonCreator::CreateSingletonScene<T>();
        return *mInstance;
    }
    // The live instance without making one; null when there is none.
    static T* Existing() { return isLive(mInstance) ? mInstance : nullptr; }

protected:
    // The destruction hook: the static instance goes back to null.
    void forgetInstance() {
        if (mInstance == this) mInstance = nullptr;
    }

private:
    friend class SingletonCreator;
    static bool isLive(const T* t) {
        return t && !t->isRemoved() && t->object() && !t->object()->isDestroyed();
    }
    static inline T* mInstance = nullptr;
};

template <class T> T* SingletonCreator::CreateSingletonScene() {
    auto isKind = [](const Morva::Platform::Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    if (auto* found = findLiveComponent(isKind)) return static_cast<T*>(found);
    auto& scenes = Morva::Platform::SceneManager::main();
    Morva::Platform::SceneObject* object = scenes.createObject("[Singleton]" + singletonTypeName(typeid(T)));
    scenes.dontDestroyOnLoad(object);
    T* component = object->addComponent<T>();
    component->OnSingletonInit();
    return component;
}

} // namespace com::varnok::playforge
