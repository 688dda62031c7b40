#pragma once
// A DLNA media renderer of the tests' own: a GUPnP root device with AVTransport and
// RenderingControl whose answers the test sets, and which records every action it receives.
// Use it inside a private network namespace (NetNamespace.h).
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Corvex {
class CXUPnPStack;
}

namespace zqtest {

class ScriptedRenderer {
 public:
  struct Call {
    std::string action;
    std::map<std::string, std::string> args;
  };

  // uuid without "uuid:"; the description files go into folder, which must exist. The renderers
  // of a process share one HTTP server, which publishes one folder: give them all the same folder.
  ScriptedRenderer(const std::string& uuid, const std::string& friendlyName, const std::string& folder);
  // Says byebye and stops.
  ~ScriptedRenderer();
  ScriptedRenderer(const ScriptedRenderer&) = delete;
  ScriptedRenderer& operator=(const ScriptedRenderer&) = delete;

  bool ok() const { return ok_; }
  // false sends byebye, true announces the device again.
  void setAvailable(bool available);

  // What the renderer answers. Play sets PLAYING, Pause PAUSED_PLAYBACK, Stop STOPPED, and a
  // SetAVTransportURI STOPPED; the position and durations stay what the test set.
  void setTransportState(const std::string& state);
  void setPosition(int64_t ms);
  void setTrackDuration(const std::string& upnpTime);  // "NOT_IMPLEMENTED" or "0:00:00" for none
  void setMediaDuration(const std::string& upnpTime);
  // The next count calls of that action answer with a UPnP error.
  void failNext(const std::string& action, int count);

  std::vector<Call> calls() const;
  // The first call of that action after the first skip ones, within timeoutMs; false when none came.
  bool waitForCall(const std::string& action, int timeoutMs, Call* out = nullptr, size_t skip = 0);
  size_t countOf(const std::string& action) const;

  static std::string formatTime(int64_t ms);

 private:
  struct Impl;
  // One stack for every scripted renderer of the process, apart from the control point's.
  std::shared_ptr<Corvex::CXUPnPStack> stack_;
  std::shared_ptr<Impl> impl_;
  bool ok_ = false;
};

}  // namespace zqtest
