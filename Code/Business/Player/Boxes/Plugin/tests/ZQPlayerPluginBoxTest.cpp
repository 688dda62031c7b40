// The plug-in box: its button on every rebuilt bar at priority 2, hidden in mini mode, and the
// hold its popover takes on the controls from showing until it closes, however it closes.
#include <gtest/gtest.h>

#include <set>

#include <QCoreApplication>
#include <QPointer>

#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/Plugin/ZQPlayerPluginBox.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"

namespace {

class BarBox : public ZQPlayerControlViewBoxInterface {
 public:
  void addToolView(QWidget* view, std::optional<int> priority, QSizeF size) override {
    views.push_back({view, priority});
    sizes.push_back(size);
  }
  bool disablePauseBySingleClick() const override { return false; }
  void setDisablePauseBySingleClick(bool) override {}
  std::vector<std::pair<QPointer<QWidget>, std::optional<int>>> views;
  std::vector<QSizeF> sizes;
};

class HoldRecorder : public ZQPlayerWakeUpBoxInterface {
 public:
  QList<QPointer<QWidget>>* wakeUpEffectViewMap() override { return nullptr; }
  void setTempDisabled(bool disabled, const void* holder) override {
    calls.push_back(disabled);
    if (disabled) holders.insert(holder);
    else holders.erase(holder);
  }
  std::set<const void*> holders;
  std::vector<bool> calls;
};

struct PluginWindow {
  PluginWindow() {
    controlTestApp();
    bar = std::make_shared<BarBox>();
    holds = std::make_shared<HoldRecorder>();
    ZQDelegateManager::registerListener<ZQPlayerControlViewBoxInterface>(bar, window.id);
    ZQDelegateManager::registerListener<ZQPlayerWakeUpBoxInterface>(holds, window.id);
    box = window.make<ZQPlayerPluginBox>();
    anchor = std::make_unique<QWidget>();
    anchor->setGeometry(300, 300, 24, 24);
    anchor->show();
  }
  ~PluginWindow() {
    box.reset();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  void click() {
    box->pluginButtonActionWithSender(anchor.get());
    settle();
  }

  ControlTestWindow window;
  std::shared_ptr<BarBox> bar;
  std::shared_ptr<HoldRecorder> holds;
  std::shared_ptr<ZQPlayerPluginBox> box;
  std::unique_ptr<QWidget> anchor;
};

TEST(PluginBox, EveryRebuiltBarGetsANewButtonAtPriorityTwoHiddenInMiniMode) {
  PluginWindow w;
  w.box->onControlViewDidLoad();
  ASSERT_EQ(w.bar->views.size(), 1u);
  EXPECT_EQ(w.bar->views[0].second, std::optional<int>(2));
  EXPECT_EQ(w.bar->sizes[0], QSizeF(24, 24));
  QPointer<QWidget> first = w.bar->views[0].first;

  w.box->playerWindowSwitchMiniMode(true);
  w.box->onControlViewDidLoad();
  EXPECT_TRUE(first.isNull()) << "the old button goes";
  ASSERT_EQ(w.bar->views.size(), 2u);
  EXPECT_EQ(w.bar->views[1].first.data(), w.box->pluginButton());
  EXPECT_TRUE(w.box->pluginButton()->isHidden()) << "a button made in mini mode starts hidden";

  w.box->playerWindowSwitchMiniMode(false);
  w.box->boxWillAppear();
  EXPECT_FALSE(w.box->pluginButton()->isHidden());
}

TEST(PluginBox, ThePopoverHoldsTheControlsFromShowingUntilItCloses) {
  PluginWindow w;
  w.click();
  ASSERT_TRUE(w.box->popover() && w.box->popover()->isShown());
  EXPECT_EQ(w.holds->holders.size(), 1u);
  EXPECT_TRUE(w.box->isHoldingWakeUp());

  // A second click closes it and gives the hold back once.
  w.click();
  EXPECT_FALSE(w.box->popover()->isShown());
  EXPECT_TRUE(w.holds->holders.empty());
  EXPECT_EQ(w.holds->calls, (std::vector<bool>{true, false}));

  // Closed from outside (a click elsewhere hides it): the hold goes too.
  w.click();
  ASSERT_TRUE(w.box->popover()->isShown());
  w.box->popover()->hide();
  w.settle();
  EXPECT_TRUE(w.holds->holders.empty());
  EXPECT_EQ(w.holds->calls, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
