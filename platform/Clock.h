#pragma once
// Time as the toolkit needs it while a drag runs: a millisecond tick count
// and a sleep.

#include <cstdint>

namespace zelta::platform {

// Milliseconds since an arbitrary start; wraps around at 2^32.
uint32_t tickCount();
void sleepMilliseconds(uint32_t milliseconds);

}  // namespace zelta::platform
