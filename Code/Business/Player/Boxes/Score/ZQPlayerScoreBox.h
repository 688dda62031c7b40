#pragma once
// The rating prompt's box of a player window: it times each medium from ready to stop, adds the
// plays and the play time to counters kept for all windows and launches, and once both reach
// their thresholds asks, once for ever, for a good review in a small dark window.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

class QPushButton;

class ZQPlayerScoreBox : public ZQPlayerBaseBox, public ZQPlayerEngineBoxEvent {
 public:
  int playTimes = 5;
  std::int64_t playTimeCount = 27000000;
  const std::string key_show_score_guide = "key_show_score_guide";
  const std::string key_score_play_times = "score_play_times";
  const std::string key_score_play_time_count = "score_play_time_count";
  std::int64_t startTime = -1;

  std::string className() const override { return "ZQPlayerScoreBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  // ZQPlayerEngineBoxEvent
  void onPlayerPrepared() override;
  void onPlayerDidStopWithFail(bool fail) override;

  void recordPlay();
  void showScoreWindow();
  const std::shared_ptr<ZQWindowController>& windowController() const { return windowController_; }

  // Milliseconds since 1970, rounded (tests set their own clock).
  static std::function<std::int64_t()>& clock();
  // How long after the deciding stop the prompt comes.
  static std::chrono::milliseconds& showDelay();

 private:
  std::shared_ptr<ZQWindowController> windowController_;
};

class ZQPlayerScoreView : public QWidget {
 public:
  ZQPlayerScoreView();
  QPushButton* confirmBtn = nullptr;
  QPushButton* feedbackBtn = nullptr;
  QPushButton* cancelBtn = nullptr;
  QPushButton* closeBtn = nullptr;
  void onConfirmClick();
  void onFeedbackClick();
  void onCloseClick();
};

class ZQPlayerScoreWindowController : public ZQWindowController {
 public:
  static constexpr const char* kSceneIdentifier = "ZQPlayerScoreWindowController";
  static void registerScene();
  std::string className() const override { return "ZQPlayerScoreWindowController"; }
  void windowDidLoad() override;
};

class ZQPlayerScoreViewController : public ZQViewController {
 public:
  std::string className() const override { return "ZQPlayerScoreViewController"; }
  void setupUI();
  ZQPlayerScoreView* scoreView() const { return scoreView_; }

 private:
  ZQPlayerScoreView* scoreView_ = nullptr;
};
