// The media-settings box: tabs replaced by priority and shown sorted, the width rule, the panel's
// width and tab selection, the settings button's visibility and the holds the panel takes.
#include <gtest/gtest.h>

#include <set>

#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>

#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerMediaSettingBox.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerRightSideContainerBoxInterface.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/UIKit/ColorWell/ZQColorWell.h"
#include "Foundation/UIKit/Segmented/ZQSegmentedView.h"
#include <QColorDialog>

namespace {

class BarBox : public ZQPlayerControlViewBoxInterface {
 public:
  void addToolView(QWidget* view, std::optional<int> priority, QSizeF) override { views.push_back({view, priority}); }
  bool disablePauseBySingleClick() const override { return false; }
  void setDisablePauseBySingleClick(bool) override {}
  std::vector<std::pair<QPointer<QWidget>, std::optional<int>>> views;
};

class Container : public ZQPlayerRightSideContainerBoxInterface {
 public:
  void registerContentView(ZQPlayerRightSideContentViewProtocol* view) override {
    calls.push_back("register:" + view->viewIdentifier());
  }
  void showContentView(ZQPlayerRightSideContentViewProtocol* view) override {
    calls.push_back("show:" + view->viewIdentifier());
  }
  void hideContentView(ZQPlayerRightSideContentViewProtocol* view) override {
    calls.push_back("hide:" + view->viewIdentifier());
  }
  void hideCurrentContentView() override {}
  std::vector<std::string> calls;
};

class Facade : public ZQPlayerControlBoxInterface {
 public:
  bool isDMRActive() override { return dmr; }
  void stop(bool) override {}
  void pausePlay(bool) override {}
  bool isPlaying() override { return false; }
  bool dmr = false;
};

class HoldRecorder : public ZQPlayerWakeUpBoxInterface {
 public:
  QList<QPointer<QWidget>>* wakeUpEffectViewMap() override { return nullptr; }
  void setTempDisabled(bool disabled, const void* holder) override {
    if (disabled) holders.insert(holder);
    else holders.erase(holder);
  }
  std::set<const void*> holders;
};

struct MediaWindow {
  MediaWindow() {
    controlTestApp();
    box = window.make<ZQPlayerMediaSettingBox>();
  }
  ~MediaWindow() {
    box.reset();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  template <class P, class T>
  std::shared_ptr<T> add() {
    auto object = std::make_shared<T>();
    ZQDelegateManager::registerListener<P>(std::static_pointer_cast<P>(object), window.id);
    window.keep.push_back(object);
    return object;
  }
  // A tab view of a given height, named by its object name.
  static QWidget* tab(const char* name, int height = 200) {
    auto* view = new QWidget;
    view->setObjectName(name);
    view->resize(100, height);
    return view;
  }
  QStringList panelTitles() const { return box->view()->segmentView()->titles().value_or(QStringList()); }
  QString shown() const {
    QWidget* view = box->view()->shownContentView();
    return view ? view->objectName() : QString();
  }

  ControlTestWindow window;
  std::shared_ptr<ZQPlayerMediaSettingBox> box;
};

std::vector<int> priorities(const std::vector<ZQPlayerMediaSettingItem>& items) {
  std::vector<int> out;
  for (const auto& item : items) out.push_back(item.priority);
  return out;
}

TEST(MediaSettingBox, TabsAreReplacedByPriorityAndShownSortedWithTheLowestSelected) {
  struct Add {
    std::optional<std::string> name;
    int priority;
  };
  struct Case {
    const char* what;
    std::vector<Add> adds;
    std::vector<int> boxOrder;
    QStringList titles;
    QString shownAfterLast;
  };
  const std::vector<Case> cases = {
      {"out of order", {{"S", 2}, {"P", 0}, {"A", 1}}, {2, 0, 1}, {"P", "A", "S"}, "t1"},
      {"same priority replaces", {{"A", 1}, {"B", 1}}, {1}, {"B"}, "t1"},
      {"same title twice", {{"A", 1}, {"A", 2}}, {1, 2}, {"A", "A"}, "t0"},
      {"no name is an empty title", {{std::nullopt, 3}}, {3}, {""}, "t0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MediaWindow w;
    w.box->boxLoadView();
    std::vector<QString> shownAfterEach;
    for (size_t i = 0; i < c.adds.size(); ++i) {
      w.box->addItem(c.adds[i].name, MediaWindow::tab(("t" + std::to_string(i)).c_str()), c.adds[i].priority);
      shownAfterEach.push_back(w.shown());
    }
    EXPECT_EQ(priorities(w.box->itemList()), c.boxOrder);
    EXPECT_EQ(w.panelTitles(), c.titles);
    EXPECT_EQ(w.shown(), c.shownAfterLast);
  }
  // After each addition the lowest priority so far shows: 2, then 0, then still 0.
  MediaWindow w;
  w.box->boxLoadView();
  w.box->addItem("S", MediaWindow::tab("s"), 2);
  EXPECT_EQ(w.shown(), "s");
  w.box->addItem("P", MediaWindow::tab("p"), 0);
  EXPECT_EQ(w.shown(), "p");
  w.box->addItem("A", MediaWindow::tab("a"), 1);
  EXPECT_EQ(w.shown(), "p");
}

TEST(MediaSettingBox, AReplacedViewIsDeletedAndTabsAddedBeforeTheLoadAppearWithIt) {
  MediaWindow w;
  QPointer<QWidget> first = MediaWindow::tab("first");
  w.box->addItem("A", first, 1);
  w.box->addItem("P", MediaWindow::tab("picture"), 0);
  EXPECT_EQ(w.box->view(), nullptr);
  w.box->boxLoadView();
  EXPECT_EQ(w.panelTitles(), (QStringList{"P", "A"}));
  EXPECT_EQ(w.shown(), "picture");
  EXPECT_EQ(first->parentWidget(), w.box->view());

  w.box->addItem("B", MediaWindow::tab("second"), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(w.panelTitles(), (QStringList{"P", "B"}));

  // Choosing the second segment shows its view; an index beyond the list keeps what shows.
  w.box->view()->segmentView()->btns()[1]->click();
  EXPECT_EQ(w.shown(), "second");
  w.box->view()->showItem(7);
  EXPECT_EQ(w.shown(), "second");
  // A tab whose view is gone can be chosen but shows nothing new.
  w.box->addItem("C", nullptr, 2);
  w.box->view()->showItem(2);
  EXPECT_EQ(w.shown(), "picture");
}

TEST(MediaSettingBox, TheContentKeepsItsHeightAndTakesTheAreaWidth) {
  MediaWindow w;
  w.box->boxLoadView();
  auto* panel = w.box->view();
  panel->resize(320, 300);
  w.box->addItem("P", MediaWindow::tab("tall", 900), 0);
  QWidget* content = panel->shownContentView();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->height(), 900);
  EXPECT_EQ(panel->scrollView()->geometry().top(), 50);
  EXPECT_EQ(content->width(), panel->scrollView()->viewport()->width());
}

TEST(MediaSettingBox, WidthRuleAndThePanelsWidthMeasuredOnce) {
  for (auto [widest, width] : std::vector<std::pair<double, double>>{{30, 300}, {40, 300}, {60, 320}, {0, 300}}) {
    EXPECT_EQ(ZQPlayerMediaSettingBox::panelWidthForTitleWidth(widest), width) << widest;
  }
  MediaWindow w;
  EXPECT_GE(w.box->panelWidth(), 300);
  w.box->boxLoadView();
  auto* panel = w.box->view();
  EXPECT_EQ(panel->viewWidth(), w.box->panelWidth());
  panel->setViewWidth(410);
  EXPECT_EQ(panel->viewWidth(), 410);
  panel->setViewWidth(0);
  EXPECT_EQ(panel->viewWidth(), w.box->panelWidth());
  EXPECT_EQ(panel->viewIdentifier(), "MediaSetting");
  EXPECT_FALSE(panel->isResizable());
  EXPECT_FALSE(panel->associateWithContainerEntrance());
  EXPECT_EQ(panel->minViewWidth(), 300);
  // The tab row spans the panel width less 30 on each side.
  w.box->addItem("P", MediaWindow::tab("p"), 0);
  EXPECT_EQ(panel->segmentView()->geometry(), QRect(30, 30, static_cast<int>(w.box->panelWidth()) - 60, 20));

  // A panel in a window without a media-settings box measures 300.
  ZQPlayerMediaSettingContainerView lone;
  EXPECT_EQ(lone.viewWidth(), 300);
}

TEST(MediaSettingBox, TheButtonShowsOnlyWhileAVideoRunsOutsideMiniModeAndCasting) {
  MediaWindow w;
  auto bar = w.add<ZQPlayerControlViewBoxInterface, BarBox>();
  auto facade = w.add<ZQPlayerControlBoxInterface, Facade>();
  auto container = w.add<ZQPlayerRightSideContainerBoxInterface, Container>();
  auto engine = w.window.addEngine();
  w.box->boxLoadView();
  EXPECT_EQ(container->calls, (std::vector<std::string>{"register:MediaSetting"}));

  w.box->onControlViewDidLoad();
  ASSERT_EQ(bar->views.size(), 1u);
  EXPECT_EQ(bar->views[0].second, std::optional<int>(3));
  auto hidden = [&] { return w.box->settingsButton()->isHidden(); };
  EXPECT_TRUE(hidden());  // nothing runs yet

  engine->running = true;
  w.box->onVideoHeaderDidOccured({});
  EXPECT_FALSE(hidden());

  facade->dmr = true;
  w.box->updateSettingsButton(false);
  EXPECT_TRUE(hidden());
  facade->dmr = false;
  w.box->updateSettingsButton(false);
  EXPECT_FALSE(hidden());

  // The button slides the panel in and never out.
  w.box->settingsButtonActionWithSender(nullptr);
  w.box->settingsButtonActionWithSender(nullptr);
  EXPECT_EQ(container->calls.back(), "show:MediaSetting");
  EXPECT_EQ(std::count(container->calls.begin(), container->calls.end(), "hide:MediaSetting"), 0);

  // A stop slides it out and hides the button until the next video header.
  engine->running = false;
  w.box->onPlayerDidStopWithFail(false);
  EXPECT_EQ(container->calls.back(), "hide:MediaSetting");
  EXPECT_TRUE(hidden());
  engine->running = true;
  w.box->onControlViewDidLoad();
  EXPECT_TRUE(hidden());  // a rebuilt bar after a stop: no header yet
  w.box->onVideoHeaderDidOccured({});
  EXPECT_FALSE(hidden());

  // An audio-only medium sends no header: the button stays hidden.
  w.box->onPlayerDidStopWithFail(false);
  EXPECT_TRUE(hidden());
}

TEST(MediaSettingBox, MiniModeHidesTheButtonWithAFade) {
  MediaWindow w;
  auto bar = w.add<ZQPlayerControlViewBoxInterface, BarBox>();
  auto engine = w.window.addEngine();
  engine->running = true;
  w.box->onControlViewDidLoad();
  w.box->onVideoHeaderDidOccured({});
  ASSERT_FALSE(w.box->settingsButton()->isHidden());
  w.box->playerWindowSwitchMiniMode(true);
  EXPECT_TRUE(w.box->isMiniMode());
  EXPECT_TRUE(spinUntil([&] { return w.box->settingsButton()->isHidden(); }));
  w.box->playerWindowSwitchMiniMode(false);
  EXPECT_TRUE(spinUntil([&] { return !w.box->settingsButton()->isHidden(); }));
}

TEST(MediaSettingBox, ThePanelHoldsTheControlsWhileShownAndClosesTheColourPanelWhenHidden) {
  MediaWindow w;
  auto holds = w.add<ZQPlayerWakeUpBoxInterface, HoldRecorder>();
  w.box->boxLoadView();
  auto* panel = w.box->view();
  panel->contentViewDidShow();
  EXPECT_EQ(holds->holders.size(), 1u);
  ZQColorWell::sharedPanel()->show();
  panel->contentViewDidHide();
  EXPECT_TRUE(holds->holders.empty());
  EXPECT_FALSE(ZQColorWell::sharedPanel()->isVisible());
}

}  // namespace
