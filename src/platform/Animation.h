#pragma once
// Keyframed motion of a hierarchy of scene objects, and the component that plays it.
//
// A clip holds, per object name, keys of local position, rotation and scale in seconds (the
// importer converts from the file's ticks). An Animator plays one clip on the hierarchy below
// (and including) its object: objects are bound by name when the clip starts; a channel whose
// object does not exist is skipped. A looping clip wraps; a clip played once holds its last frame.
#include "platform/HostMath.h"
#include "platform/SceneObject.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform {

enum class WrapMode { Once, Loop };

class AnimationClip {
public:
    template <class T> struct Key {
        float time;
        T value;
    };
    struct Channel {
        std::string node;
        std::vector<Key<Vec3>> positions;
        std::vector<Key<Quat>> rotations;
        std::vector<Key<Vec3>> scales;
    };

    std::string name;
    float duration = 0; // seconds
    WrapMode wrapMode = WrapMode::Once;
    std::vector<Channel> channels;

    // Values at `time` (seconds, already wrapped or held by the caller): linear between keys,
    // spherical for rotations, the end key outside them. False when the channel has no key of it.
    static bool sample(const std::vector<Key<Vec3>>& keys, float time, Vec3& out);
    static bool sample(const std::vector<Key<Quat>>& keys, float time, Quat& out);
};

class Animator : public Component {
public:
    // The controller's name, as the model set it up; kept for those who look it up.
    std::string controllerName;
    // Plays only while enabled (and its object is active): a disabled animator leaves the pose.
    bool enabled = true;
    float speed = 1;

    // Starts `clip` from its beginning (null: stops, the pose stays).
    void play(std::shared_ptr<AnimationClip> clip);
    const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
    // Back to the clip's first frame.
    void restart();
    float time() const { return time_; }
    bool isLooping() const { return clip_ && clip_->wrapMode == WrapMode::Loop; }

    // Named flags of the controller; unknown names read false.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    // Fires a named trigger: the controller has one state, so the clip starts again. The
    // trigger's name is kept in lastTrigger.
    void setTrigger(std::string_view name);
    std::string lastTrigger;

    // Poses the bound objects at the current time now (update does it every frame).
    void evaluate();
    void update(float elapsed) override;
    std::unique_ptr<Component> clone() const override;

private:
    void bind();
    std::shared_ptr<AnimationClip> clip_;
    std::vector<SceneObject*> bound_;
    float time_ = 0;
    std::map<std::string, bool, std::less<>> bools_;
};

} // namespace Morva::Platform
