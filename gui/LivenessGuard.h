#pragma once
// Tells code that calls out to the host whether an object of the toolkit
// still exists when the call returns. A host may close the editor, or delete
// the whole plug-in, from inside any callback the panel makes (the idle
// request of a drag, the begin-edit or automation report of a click, even
// an event it handles while idling the editor). A frame or an editor clears
// every guard registered with it when it is destroyed, so the code that
// called out notices and returns without touching anything that has gone:
// the control, the frame, the editor or the effect.
//
// Why a guard and not a deferred close: the host that closes the editor
// expects the window gone when its call returns, and one that deletes the
// plug-in cannot be asked to wait. The guard lives on the caller's stack, so
// it outlives everything it watches, and registering it allocates nothing.
//
// Window thread only.

namespace zelta {

class LivenessGuard;

// What a guard can watch.
class Guarded {
public:
    Guarded() = default;
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

protected:
    ~Guarded() { retireGuards(); }
    // Marks every registered guard; the destructor of the watched object
    // calls it first, before it takes anything down.
    void retireGuards();

private:
    friend class LivenessGuard;
    LivenessGuard* guards = nullptr;
};

class LivenessGuard {
public:
    // Without a target the guard stays alive: nothing is watched.
    explicit LivenessGuard(Guarded* target);
    ~LivenessGuard();
    LivenessGuard(const LivenessGuard&) = delete;
    LivenessGuard& operator=(const LivenessGuard&) = delete;

    // False once the watched object has been destroyed.
    bool alive() const { return !destroyed; }

private:
    friend class Guarded;
    Guarded* target;
    LivenessGuard* next = nullptr;
    bool destroyed = false;
};

inline void Guarded::retireGuards() {
    for (LivenessGuard* guard = guards; guard; guard = guard->next) {
        guard->target = nullptr;
        guard->destroyed = true;
    }
    guards = nullptr;
}

inline LivenessGuard::LivenessGuard(Guarded* target_) : target(target_) {
    if (!target) return;
    next = target->guards;
    target->guards = this;
}

inline LivenessGuard::~LivenessGuard() {
    if (!target) return;
    for (LivenessGuard** link = &target->guards; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            return;
        }
    }
}

}  // namespace zelta
