#pragma once
// The engine framework's logger and analytics tracker as player windows start them.
#include <string>

namespace Corvex {
class AppleEventTracker;
}

// Starts the process's one engine log ("engine_%Y%m%d%H%M%S", 3 MiB per file, a new one each day)
// unless private mode is on (then it ends it), and, once per process, the analytics tracker for
// the distribution channel.
void zqStartPlayerEngineServices(const std::string& channel);
// Starts or ends the engine log as private mode now asks.
void zqUpdatePlayerEngineLog();
// An analytics event with one custom key and value; nothing when no tracker exists.
void zqTrackPlayerEvent(const std::string& event, const std::string& ea, const std::string& ck1, const std::string& cv1);
// The process's tracker, or null before the first player window.
Corvex::AppleEventTracker* zqPlayerEventTracker();
