// The tool box: one item per key in a stable priority order, the popover's size from its
// displayed items, the button on every rebuilt bar, the popover's rows, selection against icon
// clicks, the hold on the controls while it is open, and rows reused without stale state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>

#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/LoopPlay/ZQPlayerLoopPlayBox.h"
#include "Business/Player/Boxes/Tool/View/ZQPlayerToolViewCell.h"
#include "Business/Player/Boxes/Tool/View/ZQPlayerToolViewController.h"
#include "Business/Player/Boxes/Tool/ZQPlayerToolBox.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerToolBoxEvent.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

using Items = std::vector<ZQPlayerToolItemRef>;

ZQPlayerToolItemRef item(ZQPlayerToolType type, std::string name, int64_t priority, bool onlyPlaying,
                         std::optional<std::string> key, std::optional<std::string> tip = std::nullopt,
                         std::optional<std::string> icon = std::nullopt, QWidget* custom = nullptr) {
  return std::make_shared<ZQPlayerToolItem>(type, std::move(name), std::move(icon), priority, onlyPlaying,
                                            std::move(key), custom, std::move(tip));
}

// The seven items of a fully equipped window, in registration order.
Items allItems(QWidget* switchRow) {
  return {item(ZQPlayerToolType::File, "screenshot", 1, true, "screenshot", "capture", "tool_file_icon"),
          item(ZQPlayerToolType::File, "gif", 2, true, std::nullopt, "record", "tool_file_icon"),
          item(ZQPlayerToolType::Divide, "", 4, true, "dividerKey"),
          item(ZQPlayerToolType::Custom, "renderer", 4, false, "dmrKey", std::nullopt, std::nullopt, switchRow),
          item(ZQPlayerToolType::File, "cast", 5, false, "dmsKey", "send"),
          item(ZQPlayerToolType::Divide, "", 30, true, "ZQPlayerBaseBoxDevideKey"),
          item(ZQPlayerToolType::Check, "loop", 30, true, "ZQPlayerBaseBoxLoopBtnKey", "a-b loop")};
}

std::vector<int64_t> priorities(const Items& items) {
  std::vector<int64_t> out;
  for (const auto& i : items) out.push_back(i->priority);
  return out;
}

TEST(ToolList, OneItemPerKeyInAStablePriorityOrder) {
  Items types;
  const auto a = item(ZQPlayerToolType::File, "a", 30, true, "k30");
  const auto b = item(ZQPlayerToolType::File, "b", 1, true, "k1");
  const auto c = item(ZQPlayerToolType::Divide, "", 4, true, "k4a");
  const auto d = item(ZQPlayerToolType::Custom, "d", 4, true, "k4b");
  const auto e = item(ZQPlayerToolType::File, "e", 2, true, std::nullopt);
  const auto f = item(ZQPlayerToolType::File, "f", 5, true, "k5");
  for (const auto& i : {a, b, c, d, e, f}) EXPECT_TRUE(ZQPlayerToolBox::insertToolItem(types, i));
  EXPECT_EQ(priorities(types), (std::vector<int64_t>{1, 2, 4, 4, 5, 30}));
  EXPECT_EQ(types[2], c) << "equal priorities keep their order of addition";
  EXPECT_EQ(types[3], d);

  struct Refusal {
    const char* name;
    ZQPlayerToolItemRef candidate;
    bool added;
  };
  const std::vector<Refusal> cases = {
      {"a listed key", item(ZQPlayerToolType::File, "again", 0, false, "k30"), false},
      {"a second item without a key", item(ZQPlayerToolType::File, "again", 0, false, std::nullopt), false},
      {"a new key", item(ZQPlayerToolType::File, "new", 3, false, "k3"), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZQPlayerToolBox::insertToolItem(types, c.candidate), c.added) << c.name;
  }
  EXPECT_EQ(types[0], b) << "a refused item changes nothing";
}

TEST(ToolList, ThePopoverSizeComesFromTheDisplayedItems) {
  controlTestApp();
  auto* row = new QWidget;
  const Items all = allItems(row);
  Items sorted;
  for (const auto& i : all) ZQPlayerToolBox::insertToolItem(sorted, i);
  auto heightOf = [](const Items& types, bool playing) {
    return ZQPlayerToolBox::popoverContentSize(ZQPlayerToolViewController::displayedItems(types, playing)).height();
  };
  const Items fourWhilePlaying = {all[0], all[1], all[5], all[6]};
  EXPECT_EQ(heightOf(fourWhilePlaying, true), 112);
  EXPECT_EQ(heightOf(sorted, true), 173);
  EXPECT_EQ(heightOf(sorted, false), 81) << "only the renderer switch and the cast item";
  EXPECT_EQ(ZQPlayerToolBox::popoverContentSize({}), QSize(160, 21));
  EXPECT_EQ(ZQPlayerToolViewController::contentWidth(50.0), 160);
  EXPECT_EQ(ZQPlayerToolViewController::contentWidth(120.0), 184);
  EXPECT_EQ(ZQPlayerToolViewController::contentWidth(120.2), 185) << "a part of a point still needs the point";
  const Items longName = {item(ZQPlayerToolType::File, std::string(60, 'W'), 1, false, "long")};
  EXPECT_GT(ZQPlayerToolBox::popoverContentSize(longName).width(), 160);
  delete row;
}

// --- The box in a window ---

class BarBox : public ZQPlayerControlViewBoxInterface {
 public:
  void addToolView(QWidget* view, std::optional<int> priority, QSizeF) override { views.push_back({view, priority}); }
  bool disablePauseBySingleClick() const override { return false; }
  void setDisablePauseBySingleClick(bool) override {}
  std::vector<std::pair<QPointer<QWidget>, std::optional<int>>> views;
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

class ToolListener : public ZQPlayerToolBoxEvent {
 public:
  void onToolItemClickWithItem(const ZQPlayerToolItemRef& i) override { log.push_back("click:" + i->name); }
  void onToolImageClickWithItem(const ZQPlayerToolItemRef& i) override { log.push_back("icon:" + i->name); }
  void onToolAddView() override { log.push_back("addView"); }
  std::vector<std::string> log;
};

struct ToolWindow {
  ToolWindow() {
    controlTestApp();
    bar = std::make_shared<BarBox>();
    holds = std::make_shared<HoldRecorder>();
    listener = std::make_shared<ToolListener>();
    ZQDelegateManager::registerListener<ZQPlayerControlViewBoxInterface>(bar, window.id);
    ZQDelegateManager::registerListener<ZQPlayerWakeUpBoxInterface>(holds, window.id);
    ZQDelegateManager::registerListener<ZQPlayerToolBoxEvent>(listener, window.id);
    box = window.make<ZQPlayerToolBox>();
    anchor = std::make_unique<QWidget>();
    anchor->setGeometry(300, 300, 24, 24);
    anchor->show();
  }
  ~ToolWindow() {
    box.reset();
    settleQueue();
  }
  static void settleQueue() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  void open() {
    box->toolButtonActionWithSender(anchor.get());
    settleQueue();
  }
  ZQPlayerToolTableView* table() const { return box->controller() ? box->controller()->tableView() : nullptr; }

  ControlTestWindow window;
  std::shared_ptr<BarBox> bar;
  std::shared_ptr<HoldRecorder> holds;
  std::shared_ptr<ToolListener> listener;
  std::shared_ptr<ZQPlayerToolBox> box;
  std::unique_ptr<QWidget> anchor;
};

TEST(ToolBox, EveryRebuiltBarGetsANewButtonAtPriorityOne) {
  ToolWindow w;
  w.box->onControlViewDidLoad();
  ASSERT_EQ(w.bar->views.size(), 1u);
  EXPECT_EQ(w.bar->views[0].second, std::optional<int>(1));
  QPointer<QWidget> first = w.bar->views[0].first;
  w.box->onControlViewDidLoad();
  EXPECT_TRUE(first.isNull()) << "the old button goes";
  ASSERT_EQ(w.bar->views.size(), 2u);
  EXPECT_EQ(w.bar->views[1].first.data(), w.box->toolButton());
  EXPECT_EQ(w.listener->log, (std::vector<std::string>{"addView", "addView"}));

  w.box->playerWindowSwitchMiniMode(true);
  w.box->boxWillAppear();
  EXPECT_TRUE(w.box->toolButton()->isHidden()) << "mini mode hides the button";
  w.box->playerWindowSwitchMiniMode(false);
  w.box->boxWillAppear();
  EXPECT_FALSE(w.box->toolButton()->isHidden());
}

TEST(ToolBox, ThePopoverListsTheDisplayedRowsAndHoldsTheControlsWhileOpen) {
  ToolWindow w;
  auto* switchRow = new QWidget;
  QPointer<QWidget> guardedRow = switchRow;
  const Items all = allItems(switchRow);
  for (const auto& i : all) w.box->addToolItem(i);
  w.box->onPlayerPrepared();
  w.open();
  ASSERT_TRUE(w.box->popover() && w.box->popover()->isShown());
  ASSERT_TRUE(w.table());
  auto controller = w.box->controller();
  EXPECT_EQ(controller->preferredContentSize.height(), 173);
  std::vector<int> heights;
  for (int row = 0; row < w.table()->numberOfRows(); ++row) heights.push_back(controller->heightOfRow(row));
  EXPECT_EQ(heights, (std::vector<int>{30, 30, 1, 30, 30, 1, 30}));
  EXPECT_FALSE(controller->shouldSelectRow(2));
  EXPECT_FALSE(controller->shouldSelectRow(5));
  EXPECT_EQ(w.table()->viewAtRow(3), switchRow) << "a custom row shows the item's own view";
  EXPECT_EQ(w.holds->holders.size(), 1u) << "the controls are held while the popover shows";

  // An icon click goes out without closing; a row click closes and goes out.
  auto* screenshot = qobject_cast<ZQPlayerToolViewCell*>(w.table()->viewAtRow(0));
  ASSERT_TRUE(screenshot);
  EXPECT_FALSE(screenshot->modeIcon()->isHidden());
  screenshot->onImageClick();
  EXPECT_TRUE(w.box->popover()->isShown());
  w.table()->selectRow(2);  // a divider: nothing
  EXPECT_TRUE(w.box->popover()->isShown());
  w.table()->selectRow(4);
  w.settleQueue();
  EXPECT_EQ(w.listener->log, (std::vector<std::string>{"icon:screenshot", "click:cast"}));
  EXPECT_FALSE(w.box->popover() && w.box->popover()->isShown());
  EXPECT_TRUE(w.holds->holders.empty()) << "closing releases the hold";
  EXPECT_FALSE(w.box->controller()) << "the next click builds a new controller";

  // The next click opens a new popover; its own click on the button closes it again.
  w.open();
  ASSERT_TRUE(w.box->popover() && w.box->popover()->isShown());
  w.box->toolButtonActionWithSender(w.anchor.get());
  w.settleQueue();
  EXPECT_FALSE(w.box->popover());
  EXPECT_TRUE(w.holds->holders.empty());
  EXPECT_TRUE(guardedRow) << "the registering box's view outlives the popovers";
  EXPECT_FALSE(guardedRow->parent()) << "and is handed back to its item";
}

TEST(ToolBox, WhileNothingPlaysOnlyTheUnrestrictedRowsShowAndAnOpenListFollowsPlayback) {
  ToolWindow w;
  auto* switchRow = new QWidget;
  for (const auto& i : allItems(switchRow)) w.box->addToolItem(i);
  w.open();
  ASSERT_TRUE(w.table());
  EXPECT_EQ(w.table()->numberOfRows(), 2);
  EXPECT_EQ(w.box->controller()->preferredContentSize, QSize(w.box->controller()->preferredContentSize.width(), 81));
  w.box->onPlayerPrepared();
  EXPECT_EQ(w.table()->numberOfRows(), 7) << "the open list shows the rows of a playing medium";
  w.box->removeToolItem("dmrKey");
  EXPECT_EQ(w.table()->numberOfRows(), 6) << "a removed item leaves the open list";
  w.box->onPlayerDidStopWithFail(false);
  EXPECT_EQ(w.table()->numberOfRows(), 1);
  w.box->toolButtonActionWithSender(w.anchor.get());
  w.settleQueue();
}

TEST(ToolBox, ReusedRowsForgetTheirOldTipAndBinding) {
  ToolWindow w;
  auto& store = ZQPreference::defaults();
  store.set("toolTestFirstKey", false);
  store.set("toolTestSecondKey", false);
  const auto tipped = item(ZQPlayerToolType::File, "tipped", 1, false, "tipped", "an old tip");
  const auto firstCheck = item(ZQPlayerToolType::Check, "first", 2, false, "toolTestFirstKey");
  w.box->addToolItem(tipped);
  w.box->addToolItem(firstCheck);
  w.open();
  ASSERT_TRUE(w.table());
  auto* cell = qobject_cast<ZQPlayerToolViewCell*>(w.table()->viewAtRow(0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->toolTip(), "an old tip");
  auto* check = qobject_cast<ZQPlayerToolViewCheckView*>(w.table()->viewAtRow(1));
  ASSERT_TRUE(check);
  check->check()->click();
  EXPECT_TRUE(store.boolForKey("toolTestFirstKey")) << "the check box writes its preference at once";
  store.set("toolTestFirstKey", false);
  w.settleQueue();
  EXPECT_FALSE(check->check()->isChecked()) << "and follows a change made elsewhere";

  // The same kinds of rows again, for other items: the cells come back from the pool.
  w.box->removeToolItem("tipped");
  w.box->removeToolItem("toolTestFirstKey");
  w.box->addToolItem(item(ZQPlayerToolType::File, "plain", 1, false, "plain"));
  w.box->addToolItem(item(ZQPlayerToolType::Check, "second", 2, false, "toolTestSecondKey"));
  auto* reused = qobject_cast<ZQPlayerToolViewCell*>(w.table()->viewAtRow(0));
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused, cell) << "the row was reused";
  EXPECT_TRUE(reused->toolTip().isEmpty()) << "a reused row drops the old item's tip";
  auto* reusedCheck = qobject_cast<ZQPlayerToolViewCheckView*>(w.table()->viewAtRow(1));
  ASSERT_TRUE(reusedCheck);
  reusedCheck->check()->click();
  EXPECT_TRUE(store.boolForKey("toolTestSecondKey"));
  EXPECT_FALSE(store.boolForKey("toolTestFirstKey")) << "the old binding writes nothing any more";
  w.box->toolButtonActionWithSender(w.anchor.get());
  w.settleQueue();
}

TEST(ToolBox, TheLoopBoxItemsAppearInTheRealToolBox) {
  ToolWindow w;
  auto loop = w.window.make<ZQPlayerLoopPlayBox>();
  ASSERT_EQ(w.box->types().size(), 2u);
  EXPECT_EQ(w.box->types()[0]->type, ZQPlayerToolType::Divide);
  EXPECT_EQ(w.box->types()[1]->key, std::optional<std::string>("ZQPlayerBaseBoxLoopBtnKey"));
  w.box->onPlayerPrepared();
  w.open();
  ASSERT_TRUE(w.table());
  EXPECT_EQ(w.table()->numberOfRows(), 2);
  EXPECT_TRUE(qobject_cast<ZQPlayerToolViewCheckView*>(w.table()->viewAtRow(1)));
  w.box->toolButtonActionWithSender(w.anchor.get());
  w.settleQueue();
}

}  // namespace
