#pragma once
// The base of the game main object, and the resource server, which has nothing to do here: the
// asset store finds every file by its path.
#include <string>

namespace BrisalBase {

class Task {
public:
    virtual ~Task() = default;
    virtual void update(float elapsed) {}
    virtual void initialize() {}
    virtual void finalize() {}

    // Not available on this platform: throws std::logic_error.
    static void shutdown();
    // Returns the game to its title (the game main object's ChangeScene with TITLE).
    static void removeTask(Task* game);
};

class StdResourceServer {
public:
    void addShaderPath(const std::string&) {}
    void addTexturePath(const std::string&) {}
    void bringToFront(const std::string&) {}
    void Release() {}
};

} // namespace BrisalBase
