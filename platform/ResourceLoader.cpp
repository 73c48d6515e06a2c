// Where the system keeps no resources for a module, the bitmaps embedded in
// the library are all there is.
#include "platform/Resources.h"

namespace zelta::platform {

std::unique_ptr<Image> loadBitmapResource(void*, int32_t id) { return loadEmbeddedBitmap(id); }

}  // namespace zelta::platform
