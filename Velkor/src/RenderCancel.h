// The host's process-wide cancel predicate, asked while a render thread waits on the main thread.
#pragma once

#include "IRenderSystem.h"

namespace rs {
// False when no routine is set.
bool IsRenderCanceled(IRenderSystem* renderSystem);
}
