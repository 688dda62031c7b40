// The engine's background threads (decoder releases, thumbnails): each is owned here, and every one
// still running is finished before the process's static objects go, the decoder module's included.
#pragma once
#include <functional>

namespace Corvex {

// Runs work on a thread of its own, named for profilers. Refused (false) once the process exits.
bool runEngineThread(const char* name, std::function<void()> work);
// True once the process exits: long work ends early and delivers nothing.
bool engineThreadsExiting();
// Waits at most timeoutMs for every engine thread to finish; true when none runs any more.
bool waitForEngineThreads(int timeoutMs);
// Called once the decoder module is loaded: at exit, engine threads are finished before its statics go.
void finishEngineThreadsAtExit();

}  // namespace Corvex
