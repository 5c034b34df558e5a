#pragma once
// The two singleton bases of the publisher layer.
//
// Singleton<T>: a plain object made on the first Instance() call, under a lock of its own type. T
// derives from Singleton<T>, keeps its constructor without parameters non-public and befriends
// SingletonCreator; a T that can be built from outside is refused when the program is compiled.
// SingletonScene<T> (SingletonScene.h): a component on a kept host scene object.
#include <memory>
#include <mutex>
#include <type_traits>

namespace com::varnok::playforge {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    // Once, right after SingletonCreator made the instance.
    virtual void OnSingletonInit() {}
};

class SingletonCreator {
public:
    template <class T> static T* CreateSingleton() {
        static_assert(!std::is_default_constructible_v<T>,
                      "Non-public ctor() not found: a singleton's constructor must not be public");
        T* instance = new T();
        instance->OnSingletonInit();
        return instance;
    }
    template <class T> static T* CreateSingletonScene();
};

template <class T> class Singleton : public ISingleton {
public:
    // The one instance, made on first use; never null.
    static T& Instance() {
        std::lock_guard<std::mutex> hold(mLock);
        if (!mInstance) mInstance = SingletonCreator::CreateSingleton<T>();
        return *mInstance;
    }
    // Forgets the instance; the next Instance() makes a new one.
    static void Dispose() {
        std::lock_guard<std::mutex> hold(mLock);
        delete mInstance;
        mInstance = nullptr;
    }

protected:
    Singleton() = default;

private:
    // Kept until Dispose: objects torn down at exit may still reach it.
    static inline T* mInstance = nullptr;
    static inline std::mutex mLock;
};

} // namespace com::varnok::playforge
