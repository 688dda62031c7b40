#pragma once
// Shared pieces of the player tests: one QApplication, a private defaults file, boxes that
// write what they hear into a journal, and a wait on the event loop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"

// Creates the application once (call from a global environment) and points the resources at
// the source tree and the defaults at a fresh folder.
void playerTestSetUpProcess(const char* name);

// Everything the recording boxes hear: "<class>@<window id>:<message>".
std::vector<std::string>& playerJournal();

class RecordingBox : public ZQPlayerBaseBox {
 public:
  explicit RecordingBox(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxLoadView() override { note("boxLoadView"); }
  void boxDidLoad() override { note("boxDidLoad"); }
  void boxWillAppear() override { note("boxWillAppear"); }
  void boxDidAppear() override { note("boxDidAppear"); }
  void boxDidLayout() override { note("boxDidLayout"); }
  void boxWillAppTerminate() override { note("boxWillAppTerminate"); }

 private:
  void note(const std::string& message);
  std::string name_;
};

// Enters a recording box under every given name of the box list.
void registerRecordingBoxes(const std::vector<std::string>& names);
// Every name of the box list.
std::vector<std::string> allBoxNames();

// Runs the event loop until the condition holds (true) or a generous limit passes (false).
bool spinUntil(const std::function<bool()>& condition);
