// Menus built from item trees: placement by ID and priority, sub-menus, clicks reaching closures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "Foundation/UIKit/Menu/ZQMenuController.h"

namespace {

class WidgetsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "menu_controller_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetsEnvironment);

ZQMenuItemInfo item(const std::string& id, std::int64_t priority, const std::string& title = "") {
  ZQMenuItemInfo info;
  info.ID = id;
  info.title = title.empty() ? id : title;
  info.priorityValue = priority;
  return info;
}

std::vector<std::string> titles(QMenu* menu) {
  std::vector<std::string> out;
  for (QAction* action : menu->actions()) out.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  return out;
}

struct Fixture {
  explicit Fixture(int ownerItems) : controller(new QMenu(QString())) {
    for (int i = 1; i <= ownerItems; ++i) controller.menu()->addAction(QString("o%1").arg(i));
  }
  ZQMenuController controller;
};

}  // namespace

TEST(MenuController, PlacesEntriesByIdAndPriority) {
  struct Step {
    enum { update, remove } kind;
    ZQMenuItemInfo info;
  };
  struct Case {
    const char* name;
    int ownerItems;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"smaller priority stands higher, equal goes after", 0,
       {{Step::update, item("a", 10)}, {Step::update, item("b", 5)}, {Step::update, item("c", 10)}},
       {"b", "a", "c"}},
      {"highest priority keeps the last two items last", 5,
       {{Step::update, item("x", 1)}, {Step::update, item("y", 2)}},
       {"o1", "o2", "o3", "x", "y", "o4", "o5"}},
      {"a short menu gets the entry at its end", 4, {{Step::update, item("x", 1)}}, {"o1", "o2", "o3", "o4", "x"}},
      {"an update keeps the position even with a new priority", 0,
       {{Step::update, item("a", 1)}, {Step::update, item("b", 2)}, {Step::update, item("a", 99, "A2")}},
       {"A2", "b"}},
      {"unknown id removes nothing", 0, {{Step::update, item("a", 1)}, {Step::remove, item("zz", 0)}}, {"a"}},
      {"removal then update re-inserts by priority", 0,
       {{Step::update, item("a", 1)}, {Step::update, item("b", 2)}, {Step::remove, item("a", 0)},
        {Step::update, item("a", 3)}},
       {"b", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.ownerItems);
    for (const auto& step : c.steps) {
      if (step.kind == Step::update) f.controller.updateItems(step.info);
      else f.controller.removeItem(step.info.ID);
    }
    EXPECT_EQ(titles(f.controller.menu()), c.expected);
  }
}

TEST(MenuController, OwnerItemsAndSeparatorsCountInPositionsOnly) {
  Fixture f(0);
  QMenu* menu = f.controller.menu();
  f.controller.updateItems(item("a", 1));
  menu->addSeparator();
  menu->addAction("own");
  f.controller.updateItems(item("b", 0));
  f.controller.updateItems(item("a", 1, "a2"));
  EXPECT_EQ(titles(menu), (std::vector<std::string>{"b", "a2", "-", "own"}));
  f.controller.removeItem("own");
  EXPECT_EQ(titles(menu).size(), 4u) << "items without a tree are never removed";
}

TEST(MenuController, ChildrenBecomeNestedSubMenusAndClicksReachTheirClosures) {
  Fixture f(0);
  std::vector<std::string> clicked;
  ZQMenuItemInfo root = item("subtitle", 1, "Subtitles");
  root.subMenuTitle = "Subtitle tracks";
  ZQMenuItemInfo track = item("t1", 0, "Track 1");
  track.bizObject = 7;
  track.state = ZQControlState::on;
  track.tapEvent = [&](QAction* sender) {
    const ZQMenuItemInfo* info = ZQMenuController::info(sender);
    ASSERT_NE(info, nullptr);
    clicked.push_back(sender->text().toStdString() + ":" + std::to_string(std::any_cast<int>(info->bizObject)));
  };
  ZQMenuItemInfo more = item("more", 0, "More");
  more.subMenuTitle = "More tracks";
  ZQMenuItemInfo deep = item("deep", 0, "Deep");
  deep.tapEvent = [&](QAction* sender) { clicked.push_back(sender->text().toStdString()); };
  more.children = {deep};
  ZQMenuItemInfo silent = item("silent", 0, "Silent");  // no closure
  root.children = {track, more, silent};
  f.controller.updateItems(root);

  QAction* top = f.controller.menu()->actions().at(0);
  ASSERT_NE(top->menu(), nullptr);
  EXPECT_EQ(top->menu()->windowTitle().toStdString(), "Subtitle tracks");
  EXPECT_EQ(top->text().toStdString(), "Subtitles");
  QList<QAction*> children = top->menu()->actions();
  ASSERT_EQ(children.size(), 3);
  EXPECT_TRUE(children[0]->isChecked());
  EXPECT_FALSE(children[2]->isCheckable());
  ASSERT_NE(children[1]->menu(), nullptr);
  EXPECT_EQ(children[1]->menu()->windowTitle().toStdString(), "More tracks");

  children[0]->trigger();
  children[1]->menu()->actions().at(0)->trigger();
  children[2]->trigger();
  EXPECT_EQ(clicked, (std::vector<std::string>{"Track 1:7", "Deep"}));
}

TEST(MenuController, ReplacedEntriesReleaseTheirClosures) {
  Fixture f(0);
  auto token = std::make_shared<int>(0);
  ZQMenuItemInfo first = item("playlist", 1);
  first.tapEvent = [token](QAction*) {};
  ZQMenuItemInfo child = item("c", 0);
  child.tapEvent = [token](QAction*) {};
  first.subMenuTitle = "s";
  first.children = {child};
  f.controller.updateItems(first);
  first = {};
  child = {};
  EXPECT_GT(token.use_count(), 1);
  QPointer<QMenu> subMenu = f.controller.menu()->actions().at(0)->menu();
  f.controller.updateItems(item("playlist", 1));
  // Replaced items go once the event loop runs again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_TRUE(subMenu.isNull()) << "the replaced item's sub-menu goes with it";
}

TEST(MenuController, ClosureSeesTheTreeAsBuilt) {
  Fixture f(0);
  int seen = 0;
  ZQMenuItemInfo info = item("fileinfo", 1);
  info.bizObject = 1;
  info.tapEvent = [&](QAction* sender) { seen = std::any_cast<int>(ZQMenuController::info(sender)->bizObject); };
  f.controller.updateItems(info);
  info.bizObject = 2;  // the caller's copy changes, the item's does not
  f.controller.menu()->actions().at(0)->trigger();
  EXPECT_EQ(seen, 1);
}

TEST(MenuController, ATapMayRebuildItsOwnItem) {
  Fixture f(0);
  std::vector<std::string> heard;
  ZQMenuController& controller = f.controller;
  ZQMenuItemInfo toggle = item("always-on-top", 1);
  toggle.state = ZQControlState::off;
  const std::string note = "a note long enough to live on the heap of the closure";
  toggle.tapEvent = [&controller, &heard, note](QAction*) {
    // The item shows its new state by being built again under its ID.
    ZQMenuItemInfo shown = item("always-on-top", 1);
    shown.state = ZQControlState::on;
    controller.updateItems(shown);
    heard.push_back(note);  // the closure's own state is still there after the rebuild
  };
  controller.updateItems(toggle);
  controller.menu()->actions().at(0)->trigger();
  EXPECT_EQ(heard, std::vector<std::string>{note});
  ASSERT_EQ(controller.menu()->actions().size(), 1);
  EXPECT_TRUE(controller.menu()->actions().at(0)->isChecked());
}
