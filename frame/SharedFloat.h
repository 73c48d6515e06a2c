#pragma once
// A parameter value shared between the thread that sets it and the audio
// thread: one relaxed 32-bit store and load, as a plain float would be, but
// without a data race. get and set are safe on any thread.

#include <atomic>

namespace zelta {

class SharedFloat {
public:
    SharedFloat() = default;
    explicit SharedFloat(float initial) : value(initial) {}
    float get() const noexcept { return value.load(std::memory_order_relaxed); }
    void set(float v) noexcept { value.store(v, std::memory_order_relaxed); }

private:
    std::atomic<float> value{0.0f};
};
static_assert(std::atomic<float>::is_always_lock_free);

}  // namespace zelta
