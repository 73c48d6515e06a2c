#include <chrono>
#include <thread>

#include "platform/Clock.h"

namespace zelta::platform {

uint32_t tickCount() {
    // steady_clock is CLOCK_MONOTONIC here: never set back by a clock change.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void sleepMilliseconds(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace zelta::platform
