// The one hook through which the engine reaches the host's main thread. The host sets it once,
// before the first engine is made; every playback callback is posted through it.
#pragma once
#include <functional>

namespace Corvex {

using CXTask = std::function<void()>;
// Runs task later on the main thread; must be callable from any thread.
using CXMainQueuePoster = std::function<void(CXTask task)>;

void setMainQueue(CXMainQueuePoster poster);
// Posts to the main queue; without a hook the task runs on the engine's own callback thread.
void postToMainQueue(CXTask task);
bool hasMainQueue();

}  // namespace Corvex
