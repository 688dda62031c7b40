// The progress tests' window: recording engine box, real facade, clock-driven progress box.
#include "ProgressTestSupport.h"

#include "Business/Player/tests/PlayerTestSupport.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Platform/Dispatch/DispatchQueue.h"

void ProgressEngine::setIsSeeking(bool value) {
  seeking = value;
  calls.push_back(std::string("seeking:") + (value ? "1" : "0"));
}

void ProgressEngine::setIsPlaying(bool value) {
  playing = value;
  calls.push_back(std::string("playing:") + (value ? "1" : "0"));
}

void ProgressEngine::pause(bool pause) {
  if (pause != playing) return;
  playing = !pause;
  calls.push_back(std::string("pause:") + (pause ? "1" : "0"));
}

std::vector<std::string> ProgressEngine::callsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& call : calls) {
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  }
  return found;
}

ProgressWindow::ProgressWindow()
    : engine(std::make_shared<ProgressEngine>()),
      listener(std::make_shared<SeekListener>()),
      now(std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now())) {
  controlTestApp();
  engine->engine = std::make_shared<Corvex::FakeCorvex>();
  engine->running = true;
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(engine, window.id);
  window.keep.push_back(engine);
  facade = window.make<ZQPlayerControlBox>();
  ZQDelegateManager::registerListener<ZQPlayerProgressBoxEvent>(listener, window.id);
  box = std::make_shared<ZQPlayerProgressBox>([clock = now] { return *clock; });
  box->init({{"id", window.id}, {"boxManager", window.manager}});
}

void ProgressWindow::letThrottleRest() { *now += std::chrono::milliseconds(101); }

void ProgressWindow::report(int64_t ms) {
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(
      window.id, [ms](ZQPlayerEngineBoxEvent& l) { l.onPlayerProgressChangedWithTime(ms); });
}

bool ProgressWindow::press(const ZQPlayerHardwareEvent::KeyCodes& keyCodes) {
  bool consumed = false;
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(
      window.id, [&](ZQPlayerHardwareEvent& l) { consumed = l.virtualKeyDownWithFlagKeyCode(keyCodes) || consumed; });
  return consumed;
}

void ProgressWindow::swipe(Qt::ScrollPhase phase, int dx, long direction) {
  QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(dx, 0), QPoint(dx * 8, 0), Qt::NoButton,
                    Qt::NoModifier, phase, false);
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(window.id,
                                                   [&](ZQPlayerHardwareEvent& l) { l.fingerMoveWith(event, direction); });
}

void ProgressWindow::swipeAngle(Qt::ScrollPhase phase, int angleX) {
  QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(angleX, 0), Qt::NoButton, Qt::NoModifier,
                    phase, false);
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(window.id, [&](ZQPlayerHardwareEvent& l) { l.fingerMoveWith(event, 0); });
}

void runMainQueueFor(std::chrono::milliseconds delay) {
  auto done = std::make_shared<bool>(false);
  zq::platform::DispatchQueue::main()->asyncAfter(delay, [done] { *done = true; });
  spinUntil([done] { return *done; });
}

void setPreference(const std::string& key, int64_t value) { ZQPreference::defaults().set(key, value); }
