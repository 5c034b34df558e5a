/*
 * Turns keyframe lists into local poses for a hierarchy of scene objects. Starting a clip rewinds
 * the time, looks up the object of each channel and poses at once; each update then advances the
 * time and poses again. The bound pointers run parallel to the clip's channels by index, and a
 * difference in size is the sign that binding still has to be done.
 */
#include "platform/Animation.h"

#include <algorithm>
#include <cmath>

namespace Morva::Platform {

namespace {

Quat slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negation are the same rotation, so flipping one of them makes the blend
    // take the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1 - t, wb = t;
    // For nearly equal rotations the sine below approaches zero, so the plain linear weights stay
    // in use. This also keeps a dot product rounded above 1 away from acos. Normalizing the result
    // makes up for the length lost.
    if (d < 0.9995f) {
        float th = std::acos(d), s = std::sin(th);
        wa = std::sin((1 - t) * th) / s;
        wb = std::sin(t * th) / s;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Vec3 mix(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
Quat mix(Quat a, Quat b, float t) {
    return slerp(a, b, t);
}

// Keys must be sorted by ascending time, since the search is binary. An empty list leaves out
// untouched.
template <class T> bool sampleKeys(const std::vector<AnimationClip::Key<T>>& keys, float time, T& out) {
    if (keys.empty()) return false;
    if (time <= keys.front().time) {
        out = keys.front().value;
        return true;
    }
    if (time >= keys.back().time) {
        out = keys.back().value;
        return true;
    }
    // The two end checks above guarantee a key on both sides here, so stepping back one is valid.
    // With keys at 1 and 3 seconds and time 2.5, b is the key at 3, a the one at 1, and the blend
    // factor is 0.75.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationClip::Key<T>& k) { return t < k.time; });
    const auto& b = *it;
    const auto& a = *(it - 1);
    float span = b.time - a.time;
    out = mix(a.value, b.value, span > 0 ? (time - a.time) / span : 0);
    return true;
}

} // namespace

bool AnimationClip::sample(const std::vector<Key<Vec3>>& keys, float time, Vec3& out) {
    return sampleKeys(keys, time, out);
}

bool AnimationClip::sample(const std::vector<Key<Quat>>& keys, float time, Quat& out) {
    return sampleKeys(keys, time, out);
}

void Animator::play(std::shared_ptr<AnimationClip> clip) {
    clip_ = std::move(clip);
    time_ = 0;
    bind();
    if (clip_) evaluate();
}

void Animator::restart() {
    time_ = 0;
    bind();
    if (clip_) evaluate();
}

void Animator::setTrigger(std::string_view name) {
    lastTrigger = std::string(name);
    restart();
}

// Flags are only stored: no playback code here reads them, so setting one does not change the
// pose.
void Animator::setBool(std::string_view name, bool value) {
    auto it = bools_.find(name);
    if (it != bools_.end())
        it->second = value;
    else
        bools_.emplace(std::string(name), value);
}

bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// An object that is not found still gets a null entry, which keeps the indexes in step with the
// channels. Without a clip or an object the list stays empty.
void Animator::bind() {
    bound_.clear();
    if (!clip_ || !object()) return;
    bound_.reserve(clip_->channels.size());
    for (const auto& ch : clip_->channels)
        bound_.push_back(object()->findInHierarchy(ch.node, true));
}

void Animator::evaluate() {
    if (!clip_ || bound_.size() != clip_->channels.size()) return;
    float t = time_;
    // With a duration of 2 and a time of 5, a looping clip is sampled at 1 and one played once at
    // 2. A zero duration leaves the time as it is.
    if (clip_->duration > 0) {
        if (clip_->wrapMode == WrapMode::Loop)
            t = std::fmod(t, clip_->duration);
        else
            t = std::min(t, clip_->duration);
    }
    for (size_t i = 0; i < bound_.size(); ++i) {
        SceneObject* node = bound_[i];
        if (!node || node->isDestroyed()) continue;
        const auto& ch = clip_->channels[i];
        Vec3 v;
        Quat q;
        // A channel without keys of one kind leaves that part of the object's transform alone.
        if (AnimationClip::sample(ch.positions, t, v)) node->setLocalPosition(v);
        if (AnimationClip::sample(ch.rotations, t, q)) node->setLocalRotation(q);
        if (AnimationClip::sample(ch.scales, t, v)) node->setLocalScale(v);
    }
}

void Animator::update(float elapsed) {
    if (!enabled || !clip_) return;
    if (bound_.size() != clip_->channels.size()) bind();
    time_ += elapsed * speed;
    // Keep the time small on long loops so that float steps stay fine.
    if (clip_->wrapMode == WrapMode::Loop && clip_->duration > 0 && time_ > clip_->duration * 64)
        time_ = std::fmod(time_, clip_->duration);
    evaluate();
}

std::unique_ptr<Component> Animator::clone() const {
    auto a = std::make_unique<Animator>();
    a->controllerName = controllerName;
    a->enabled = enabled;
    a->speed = speed;
    a->clip_ = clip_;
    a->time_ = time_;
    a->bools_ = bools_;
    // Bound again on the copy's first update, against the copy's own objects.
    return a;
}

} // namespace Morva::Platform
