// The speed tests' window and preference helpers.
#include "SpeedTestSupport.h"

#include <QWheelEvent>

#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"

void storePreference(const std::string& key, const std::optional<zq::platform::DefaultsValue>& value) {
  if (value) {
    ZQPreference::defaults().set(key, *value);
  } else {
    ZQPreference::defaults().removeObject(key);
  }
}

void storeSpeedPreferences(std::optional<double> defaultTimesTen, std::optional<std::string> step,
                           std::optional<int64_t> speedType) {
  using C = ZQPlayerSpeedViewController;
  storePreference(C::kDefaultMultipleSizeKey,
                  defaultTimesTen ? std::optional<zq::platform::DefaultsValue>(*defaultTimesTen) : std::nullopt);
  storePreference(C::kMultipleSizeRangeKey, step ? std::optional<zq::platform::DefaultsValue>(*step) : std::nullopt);
  storePreference(C::kVideoSpeedTypeKey,
                  speedType ? std::optional<zq::platform::DefaultsValue>(*speedType) : std::nullopt);
}

SpeedWindow::SpeedWindow() {
  controlTestApp();
  engine = window.addEngine();
  facade = window.make<ZQPlayerControlBox>();
  hub = window.make<ZQPlayerHardwareBox>();
  volume = window.make<ZQPlayerVolumeBox>();
  bar = window.make<ZQPlayerControlViewBox>();
  box = window.make<ZQPlayerSpeedBox>();
  bar->boxLoadView();
}

std::vector<std::string> SpeedWindow::speedsHeard() const {
  static const std::string kPrefix = "setPlaySpeed:";
  std::vector<std::string> speeds;
  for (const auto& call : engine->engine->calls()) {
    if (call.rfind(kPrefix, 0) == 0) speeds.push_back(call.substr(kPrefix.size()));
  }
  return speeds;
}

void SpeedWindow::forgetHeard() { engine->engine->clearCalls(); }

bool SpeedWindow::press(const ZQPlayerHardwareEvent::KeyCodes& keyCodes) {
  bool consumed = false;
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(
      window.id, [&](ZQPlayerHardwareEvent& l) { consumed = l.virtualKeyDownWithFlagKeyCode(keyCodes) || consumed; });
  return consumed;
}

void SpeedWindow::wheel(int pixelY) {
  QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(0, pixelY), QPoint(0, pixelY * 8), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  hub->handleScroll(event);
}

void SpeedWindow::swipe(const std::vector<QPoint>& moves) {
  const auto send = [&](Qt::ScrollPhase phase, QPoint move) {
    QWheelEvent event(QPointF(100, 100), QPointF(100, 100), move, move * 8, Qt::NoButton, Qt::NoModifier, phase,
                      false);
    hub->handleScroll(event);
  };
  for (std::size_t i = 0; i < moves.size(); ++i) send(i == 0 ? Qt::ScrollBegin : Qt::ScrollUpdate, moves[i]);
  send(Qt::ScrollEnd, QPoint());
}

void SpeedWindow::prepare() {
  engine->running = true;
  engine->playing = true;
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) {
    l.onVideoHeaderDidOccured(Corvex::CXVideoHeader{});
    l.onPlayerPrepared();
  });
}

void SpeedWindow::stop() {
  engine->running = false;
  engine->playing = false;
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) {
    l.onPlayerWillStopWithFail(false);
    l.onPlayerDidStopWithFail(false);
  });
}

void SpeedWindow::openPopover() {
  if (!box->isPopoverShown()) box->togglePopover(box->speedBtn());
}
