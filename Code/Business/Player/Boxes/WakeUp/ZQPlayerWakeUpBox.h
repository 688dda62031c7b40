#pragma once
// Wakes and hides the controls of one player window. While a medium is loaded the controls
// layer and a few registered views fade out when the pointer rests, and come back when it
// moves, when a control is used, or while a panel holds them; the cursor hides with them until
// the pointer moves. The title bar belongs to the window manager here and does not fade.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/Util/Timing/Debouncer.h"

namespace zq::platform {
class DispatchQueue;
}
class ZQSubtitleClearance;

class ZQPlayerWakeUpBox : public ZQPlayerBaseBox,
                          public ZQPlayerWakeUpBoxInterface,
                          public ZQPlayerEngineBoxEvent,
                          public ZQPlayerHardwareEvent,
                          public ZQPreferenceObserverProtocol {
 public:
  static constexpr std::int64_t kWakeUpInterval = 2000;
  static constexpr int kHideDurationMs = 250;
  static constexpr int kShowEffectDurationMs = 250;
  static constexpr const char* kAutoHideControlsKey = "autoHideControlsKey";

  // What the visibility rule looks at; casting is none without a control facade.
  struct Inputs {
    std::optional<bool> casting;
    bool autoHide = false;
    bool tempWakeUp = false;
    bool mediaPlaying = false;
    bool tempDisabled = false;
    bool mouseWakeUp = false;
  };
  // Show unless a medium is loaded, auto-hide is on and nothing holds the controls.
  static bool shouldShow(const Inputs& inputs);

  ZQPlayerWakeUpBox();
  ~ZQPlayerWakeUpBox() override;
  std::string className() const override { return "ZQPlayerWakeUpBox"; }

  // The queue both debouncers run on: the main queue unless set before init (tests drive a
  // queue of their own clock).
  void setDebounceQueue(std::shared_ptr<zq::platform::DispatchQueue> queue) { queue_ = std::move(queue); }

  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxWillAppear() override;

  // ZQPlayerWakeUpBoxInterface
  QList<QPointer<QWidget>>* wakeUpEffectViewMap() override { return &wakeUpEffectViewMap_; }
  void updateControlsVisibility() override;
  void temporaryWakeUp() override;
  void endTemporaryWakeUp() override;
  void setTempDisabled(bool disabled, const void* holder = nullptr) override;
  void addKeepingWakeUpView(QWidget* view) override;
  void addWakeUpEffectView(QWidget* view) override;

  // ZQPlayerHardwareEvent
  void mouseEnteredWith(QEvent& event) override;
  void mouseMovedWith(QMouseEvent& event) override;
  void mouseExitedWith(QEvent& event) override;

  // ZQPlayerEngineBoxEvent
  void onPlayerSourceDidChanged() override;
  void onPlayerDidStopWithFail(bool fail) override;

  // ZQPreferenceObserverProtocol
  void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) override;

  // Mouse tracking on the container and the canvas, so bare moves reach the input hub.
  void installTrackingArea();
  // Whether a point in window coordinates lies on one of the keeping views.
  bool isMouseInKeepingView(const QPointF& windowPosition) const;
  // A move at a point of the window, as mouseMovedWith handles it.
  void mouseMovedAt(const QPointF& windowPosition);

  bool isMouseWakeUp() const { return isMouseWakeUp_; }
  bool isMeidaPlaying() const { return isMeidaPlaying_; }
  bool isTempDisabled() const { return tempDisableCount_ > 0 || !tempDisableHolders_.empty(); }
  bool isTempWakeUp() const { return isTempWakeUp_; }
  // The outcome of the last evaluation (true before the first).
  bool controlsShown() const { return shown_; }

 private:
  void show();
  void hide();
  void mouseWakeUp();
  void scheduleMouseWakeUpEnd();
  void setCursorHidden(bool hidden);
  // Tells the subtitles whether the bar covers the picture's bottom; made with the canvas.
  void updateSubtitleClearance();
  std::weak_ptr<ZQPlayerWakeUpBox> weakSelf();

  QList<QPointer<QWidget>> keepingWakeUpViewMap_;
  QList<QPointer<QWidget>> wakeUpEffectViewMap_;
  bool isMouseWakeUp_ = false;
  bool isMeidaPlaying_ = false;
  int tempDisableCount_ = 0;
  std::set<const void*> tempDisableHolders_;
  bool isTempWakeUp_ = false;
  bool shown_ = true;
  bool cursorHidden_ = false;
  QPointer<ZQSubtitleClearance> subtitleClearance_;
  std::shared_ptr<zq::platform::DispatchQueue> queue_;
  std::unique_ptr<Debouncer> tempWakeUpDebouncer_;
  std::unique_ptr<Debouncer> mouseWakeUpDebouncer_;
};
