#pragma once
// The player's control lock as the field scene keeps it: a count of the reasons that lock the
// player (each locker adds one and later takes it away) and, apart from it, the flag that a
// save resumed in the middle of a locking event sets. Scripts set and clear that flag too, so
// the two are kept apart and read together as flag x 65536 + count; any value but 0 locks.
namespace Morva::Engine {

class PlayerControlLock {
public:
    static constexpr int PLAYER_LOCK_BY_EVENT = 65536;

    // One more reason; logs the new value.
    void lock();
    // One reason less; logs the new value. With no reason left the count stays at 0 and the
    // extra unlock is logged as an error.
    void unlock();
    void setLockedByEvent(bool on) { byEvent_ = on; }
    bool isLockedByEvent() const { return byEvent_; }
    int count() const { return count_; }
    int value() const { return (byEvent_ ? PLAYER_LOCK_BY_EVENT : 0) + count_; }
    bool isLocked() const { return value() != 0; }

private:
    int count_ = 0;
    bool byEvent_ = false;
};

} // namespace Morva::Engine
