#pragma once
// Identifies the library this code is linked into. Each plug-in links its own
// copy of the platform layer, so the answer differs per plug-in.

namespace zelta::platform {

// An opaque handle of the calling library (its load address on Linux, the
// module instance on Windows).
void* thisModule();

}  // namespace zelta::platform
