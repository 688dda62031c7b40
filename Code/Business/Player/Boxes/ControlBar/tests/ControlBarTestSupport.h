#pragma once
// Pieces of the control tests: the application, a window id with its box manager, and an engine
// box on the bus that records what reaches it and answers from fields a test sets.
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/tests/ZQEngineBoxInterfaceStub.h"
#include "Corvex/FakeCorvex.h"

QApplication& controlTestApp();
std::string nextControlWindowId();

class RecordingEngineBox : public ZQEngineBoxInterfaceStub {
 public:
  std::shared_ptr<Corvex::AppleCorvex> player() const override { return engine; }
  QUrl mediaURL() const override { return url; }
  std::optional<ZQMediaType> mediaType() const override { return type; }
  bool isRunning() const override { return running; }
  int64_t playbackTime() const override { return time; }
  bool isPlaying() const override { return playing; }
  void setIsPlaying(bool value) override { playing = value; }
  bool isSeeking() const override { return seeking; }
  void setIsSeeking(bool value) override { seeking = value; }
  void playPath(const std::string& path, bool add) override { calls.push_back("play:" + path + ":" + std::to_string(add)); }
  void stop(bool fail) override { calls.push_back("stop:" + std::to_string(fail)); }
  void seek(int64_t ms, std::optional<bool> accurate) override {
    calls.push_back("seek:" + std::to_string(ms) + ":" + (accurate ? std::to_string(*accurate) : "none"));
  }

  std::shared_ptr<Corvex::FakeCorvex> engine;
  QUrl url = QUrl::fromLocalFile("quorvel_emptyurl");
  std::optional<ZQMediaType> type;
  bool running = false;
  int64_t time = 0;
  bool playing = false;
  bool seeking = false;
  std::vector<std::string> calls;
};

// A window id with a box manager that made no boxes, for boxes the test makes itself.
struct ControlTestWindow {
  ControlTestWindow();
  ~ControlTestWindow();
  template <class Box>
  std::shared_ptr<Box> make() {
    auto box = std::make_shared<Box>();
    box->init({{"id", id}, {"boxManager", manager}});
    return box;
  }
  std::shared_ptr<RecordingEngineBox> addEngine();

  std::string id;
  std::shared_ptr<ZQPlayerBoxManager> manager;
  std::vector<std::shared_ptr<void>> keep;
};
