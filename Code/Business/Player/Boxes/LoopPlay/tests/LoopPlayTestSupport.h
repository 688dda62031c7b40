#pragma once
// One player window for the loop tests: a stand-in window controller with a controls layer, a
// tool box that lists what it is given, the real facade and progress box in front of a recording
// engine box, the real input hub, the loop box and the real control bar, all on the real bus.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewBox.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/InputHub/ZQPlayerHardwareBox.h"
#include "Business/Player/Boxes/LoopPlay/ZQPlayerLoopPlayBox.h"
#include "Business/Player/Boxes/Progress/ZQPlayerProgressBox.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Protocols/ZQPlayerToolBoxInterface.h"

// Keeps the items in the order given, one per key as the window's tool box does.
class ListingToolBox : public ZQPlayerToolBoxInterface {
 public:
  void addToolItem(const ZQPlayerToolItemRef& item) override;
  std::vector<ZQPlayerToolItemRef> items;
};

struct LoopWindow {
  static constexpr int kLayerWidth = 800;
  static constexpr int kLayerHeight = 500;

  LoopWindow();
  ~LoopWindow();

  // A progress report of the engine to the whole window.
  void report(int64_t ms);
  // A key press (stored key code) through the input hub; whether a listener took it.
  bool press(std::uint16_t keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // A click on a tool-menu item, as the tool box sends it.
  void clickTool(const ZQPlayerToolItemRef& item);
  // Switches the shared loop mode on from the tool menu and waits until the box hears it.
  void switchLoopModeOn();
  // The seeks the engine box received ("seek:<ms>:<accurate>"), and forgetting them.
  std::vector<std::string> seeks() const;
  void forgetSeeks();

  ControlTestWindow window;
  std::unique_ptr<QWidget> container;
  std::shared_ptr<ZQPlayerUIManager> ui;
  std::shared_ptr<ListingToolBox> tools;
  std::shared_ptr<RecordingEngineBox> engine;
  std::shared_ptr<ZQPlayerControlBox> facade;
  std::shared_ptr<ZQPlayerProgressBox> progress;
  std::shared_ptr<ZQPlayerHardwareBox> hub;
  std::shared_ptr<ZQPlayerLoopPlayBox> box;
  std::shared_ptr<ZQPlayerControlViewBox> bar;
};

// Whether the preference of the loop mode is stored as on in the tests' defaults.
bool storedLoopMode();
// Runs the main queue until everything posted to it so far has run (the preference news).
void drainMainQueue();
