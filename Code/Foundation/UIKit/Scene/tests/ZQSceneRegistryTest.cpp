// Scenes build the window controller, then its content view controller, then the window, with
// one coder whose identity both share and that never repeats.
#include <gtest/gtest.h>

#include <QApplication>

#include "Foundation/UIKit/Scene/ZQSceneCoder.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

namespace {

class WidgetsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "scene_registry_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetsEnvironment);

std::vector<std::string> gOrder;

class OrderWindowController : public ZQWindowController {
 public:
  std::string className() const override { return "OrderWindowController"; }
  bool init(const ZQSceneCoder& coder) override {
    if (!ZQWindowController::init(coder)) return false;
    setCustomId(coder.hashText());
    gOrder.push_back("window controller init");
    return true;
  }
  void windowDidLoad() override {
    ZQWindowController::windowDidLoad();
    gOrder.push_back("windowDidLoad");
  }
};

class OrderViewController : public ZQViewController {
 public:
  bool init(const ZQSceneCoder& coder) override {
    id = coder.hashText();
    gOrder.push_back("content init");
    return true;
  }
  void loadView() override {
    ZQViewController::loadView();
    gOrder.push_back("loadView");
  }
  void viewDidLoad() override { gOrder.push_back("viewDidLoad"); }
  std::string id;
};

class RefusingWindowController : public ZQWindowController {
 public:
  bool init(const ZQSceneCoder&) override { return false; }
};

}  // namespace

TEST(SceneRegistry, BuildsInOrderWithOneSharedIdentity) {
  ZQSceneRegistry::registerScene<OrderWindowController, OrderViewController>("Order");
  gOrder.clear();
  auto first = ZQSceneRegistry::instantiate("Order");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(gOrder, (std::vector<std::string>{"window controller init", "content init", "loadView", "viewDidLoad",
                                              "windowDidLoad"}));
  auto content = std::dynamic_pointer_cast<OrderViewController>(first->contentViewController());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(first->customId(), content->id) << "the window id both controllers compute";
  EXPECT_EQ(content->view()->window(), first->window());

  auto second = ZQSceneRegistry::instantiate("Order");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->customId(), second->customId());
  first.reset();
  QCoreApplication::processEvents();
  auto third = ZQSceneRegistry::instantiate("Order");
  EXPECT_NE(third->customId(), second->customId()) << "a freed window's id is not handed out again";
  EXPECT_GT(std::stoll(*third->customId()), std::stoll(*second->customId()));
}

TEST(SceneRegistry, UnknownOrRefusedScenesGiveNothing) {
  EXPECT_EQ(ZQSceneRegistry::instantiate("NoSuchScene"), nullptr);
  ZQSceneRegistry::registerScene("Refusing", ZQScene{[] { return std::make_shared<RefusingWindowController>(); }, {}});
  EXPECT_EQ(ZQSceneRegistry::instantiate("Refusing"), nullptr);
}

TEST(SceneCoder, IdentitiesOnlyGrow) {
  ZQSceneCoder a, b;
  EXPECT_LT(a.hash(), b.hash());
  EXPECT_EQ(a.hashText(), std::to_string(a.hash()));
}
