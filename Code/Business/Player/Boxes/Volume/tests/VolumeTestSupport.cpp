// The volume tests' window and defaults helpers.
#include "VolumeTestSupport.h"

#include <QWheelEvent>
#include <chrono>

#include "Business/Player/tests/PlayerTestSupport.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {
zq::platform::UserDefaults& standard() { return zq::platform::UserDefaults::standard(); }
}  // namespace

std::optional<std::string> storedText(const std::string& key) {
  auto data = standard().dataForKey(key);
  if (!data) return std::nullopt;
  return std::string(data->begin(), data->end());
}

void storeText(const std::string& key, const std::optional<std::string>& text) {
  if (!text) {
    standard().removeObject(key);
    return;
  }
  standard().set(key, zq::platform::DefaultsBytes(text->begin(), text->end()));
}

void storeVolume(const std::optional<std::string>& value, const std::optional<std::string>& isOn) {
  storeText(ZQPlayerVolumeBox::kValueCacheKey, value);
  storeText(ZQPlayerVolumeBox::kIsOnCacheKey, isOn);
}

VolumeWindow::VolumeWindow(bool withVolumeBox) {
  controlTestApp();
  engine = std::make_shared<VolumeEngine>();
  engine->engine = std::make_shared<Corvex::FakeCorvex>();
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(engine, window.id);
  window.keep.push_back(engine);
  facade = window.make<ZQPlayerControlBox>();
  hub = window.make<ZQPlayerHardwareBox>();
  if (withVolumeBox) box = window.make<ZQPlayerVolumeBox>();
}

std::vector<int32_t> VolumeWindow::heard() const {
  static const std::string kPrefix = "setVolume:";
  std::vector<int32_t> volumes;
  for (const auto& call : engine->engine->calls()) {
    if (call.rfind(kPrefix, 0) == 0) volumes.push_back(std::stoi(call.substr(kPrefix.size())));
  }
  return volumes;
}

void VolumeWindow::forgetHeard() { engine->engine->clearCalls(); }

bool VolumeWindow::press(const ZQPlayerHardwareEvent::KeyCodes& keyCodes) {
  bool consumed = false;
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(
      window.id, [&](ZQPlayerHardwareEvent& l) { consumed = l.virtualKeyDownWithFlagKeyCode(keyCodes) || consumed; });
  return consumed;
}

void VolumeWindow::wheel(int angleY) { wheel(angleY, QPoint(100, 100)); }

void VolumeWindow::wheel(int angleY, const QPoint& globalPosition) {
  const QPointF at(globalPosition);
  QWheelEvent event(at, at, QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  hub->handleScroll(event);
}

void VolumeWindow::swipe(const std::vector<QPoint>& moves, bool angle) {
  const auto send = [&](Qt::ScrollPhase phase, QPoint move) {
    QWheelEvent event(QPointF(100, 100), QPointF(100, 100), angle ? QPoint() : move, angle ? move : QPoint(),
                      Qt::NoButton, Qt::NoModifier, phase, false);
    hub->handleScroll(event);
  };
  for (std::size_t i = 0; i < moves.size(); ++i) send(i == 0 ? Qt::ScrollBegin : Qt::ScrollUpdate, moves[i]);
  send(Qt::ScrollEnd, QPoint());
}

void runMainQueueFor(int ms) {
  auto done = std::make_shared<bool>(false);
  zq::platform::DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(ms), [done] { *done = true; });
  spinUntil([done] { return *done; });
}
