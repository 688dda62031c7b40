// The box framework without windows: creation by name in list order with the window id and the
// manager, skipped names, the layer stack found through the window's role, and the tag rule.
#include <gtest/gtest.h>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/tests/ZQPlayerWindowInterfaceStub.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"
#include "PlayerTestSupport.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    playerTestSetUpProcess("player_box_framework_test");
    registerRecordingBoxes(allBoxNames());
  }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

// Stands in for the window controller: only the layer stack is asked for.
class FakeWindow : public ZQPlayerWindowInterfaceStub {
 public:
  std::shared_ptr<ZQPlayerUIManager> stack = std::make_shared<ZQPlayerUIManager>();
  std::shared_ptr<ZQPlayerUIManager> UIManager() override { return stack; }
};

class NotABox : public ZQObject {
 public:
  std::string className() const override { return "NotABox"; }
};

std::shared_ptr<ZQPlayerBoxManager> makeManager(const std::string& id) {
  auto manager = std::make_shared<ZQPlayerBoxManager>();
  manager->init(id);
  return manager;
}

std::vector<std::string> classNamesOf(const std::vector<std::shared_ptr<ZQPlayerBoxProtocol>>& boxes) {
  std::vector<std::string> names;
  for (const auto& box : boxes) names.push_back(std::dynamic_pointer_cast<ZQObject>(box)->className());
  return names;
}

TEST(PlayerBoxManager, CreatesEveryListedBoxInListOrderWithTheWindowIdAndManager) {
  auto window = std::make_shared<FakeWindow>();
  ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(window, std::string("box-order"));
  playerJournal().clear();
  auto manager = makeManager("box-order");

  ASSERT_EQ(manager->boxArray().size(), 35u);
  EXPECT_EQ(classNamesOf(manager->boxArray()), allBoxNames());
  EXPECT_EQ(manager->id(), "box-order");
  std::vector<std::string> expectedJournal;
  for (const auto& name : allBoxNames()) expectedJournal.push_back(name + "@box-order:init");
  EXPECT_EQ(playerJournal(), expectedJournal);

  for (const auto& box : manager->boxArray()) {
    auto base = std::dynamic_pointer_cast<ZQPlayerBaseBox>(box);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->boxManager(), manager);
    EXPECT_EQ(base->UIManager(), window->stack) << base->className();
  }
  // The bus holds the same boxes, in the same order, under the window's key.
  auto onBus = ZQDelegateManager::delegates<ZQPlayerBoxProtocol>(std::string("box-order"));
  ASSERT_TRUE(onBus);
  EXPECT_EQ(classNamesOf(*onBus), allBoxNames());
}

TEST(PlayerBoxManager, TwoWindowsKeepTheirBoxesApart) {
  auto first = makeManager("box-apart-1");
  auto second = makeManager("box-apart-2");
  auto firstBoxes = ZQDelegateManager::delegates<ZQPlayerBoxProtocol>(std::string("box-apart-1"));
  auto secondBoxes = ZQDelegateManager::delegates<ZQPlayerBoxProtocol>(std::string("box-apart-2"));
  ASSERT_TRUE(firstBoxes && secondBoxes);
  ASSERT_EQ(firstBoxes->size(), 35u);
  ASSERT_EQ(secondBoxes->size(), 35u);
  for (size_t i = 0; i < firstBoxes->size(); ++i) {
    EXPECT_EQ((*firstBoxes)[i], first->boxArray()[i]);
    EXPECT_EQ((*secondBoxes)[i], second->boxArray()[i]);
  }
}

TEST(PlayerBoxManager, SkipsNamesWithoutAClassAndClassesThatAreNoBoxes) {
  const std::string missing = "ZQPlayerEngineBox";
  const std::string notABox = "ZQPlayerToolBox";
  ZQClassRegistry::registerClass(ZQClassRegistry::qualifiedName(missing), [] { return std::shared_ptr<ZQObject>(); });
  ZQClassRegistry::registerClass(ZQClassRegistry::qualifiedName(notABox),
                                 [] { return std::static_pointer_cast<ZQObject>(std::make_shared<NotABox>()); });
  auto manager = makeManager("box-skip");
  registerRecordingBoxes({missing, notABox});

  std::vector<std::string> expected;
  for (const auto& name : allBoxNames()) {
    if (name != missing && name != notABox) expected.push_back(name);
  }
  EXPECT_EQ(classNamesOf(manager->boxArray()), expected);
  EXPECT_EQ(ZQDelegateManager::delegates<ZQPlayerBoxProtocol>(std::string("box-skip"))->size(), expected.size());
}

TEST(PlayerBoxManager, FreeingTheManagerTakesItsBoxesOffTheBus) {
  std::weak_ptr<ZQPlayerBoxProtocol> someBox;
  {
    auto manager = makeManager("box-freed");
    someBox = manager->boxArray().front();
  }
  EXPECT_TRUE(someBox.expired());
  EXPECT_TRUE(ZQDelegateManager::delegates<ZQPlayerBoxProtocol>(std::string("box-freed"))->empty());
}

TEST(PlayerBaseBox, ParametersOfTheWrongKindOrMissingLeaveTheFieldsEmpty) {
  struct Case {
    const char* name;
    ZQPlayerBoxParameters parameters;
    std::optional<std::string> id;
  };
  const std::vector<Case> cases = {
      {"no parameters", {}, std::nullopt},
      {"id without manager", {{"id", std::string("lonely")}}, "lonely"},
      {"wrongly typed values", {{"id", 42}, {"boxManager", std::string("manager")}}, std::nullopt},
  };
  for (const auto& c : cases) {
    RecordingBox box("ZQPlayerVolumeBox");
    box.init(c.parameters);
    EXPECT_EQ(box.id(), c.id) << c.name;
    EXPECT_EQ(box.boxManager(), nullptr) << c.name;
    EXPECT_EQ(box.UIManager(), nullptr) << c.name;
    EXPECT_EQ(box.TAG(), "VolumeBox") << c.name;
  }
}

TEST(PlayerBaseBox, TagIsTheClassNameWithoutModuleAndPrefix) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"QuorvelPlayerForMac.ZQPlayerVolumeBox", "VolumeBox"},
      {"QuorvelPlayerForMac.ZQDownloadGuideBox", "ZQDownloadGuideBox"},
      {"QuorvelPlayerForMac.ZQPlayerBaseBox", "BaseBox"},
      {"ZQPlayerEngineBox", "EngineBox"},
      {"QuorvelPlayerForMac.ZQPlayerZQPlayerBox", "Box"},
  };
  for (const auto& [className, tag] : cases) EXPECT_EQ(ZQPlayerBaseBox::tagFromClassName(className), tag) << className;

  RecordingBox engine("ZQPlayerEngineBox");
  const std::string& first = engine.TAG();
  EXPECT_EQ(first, "EngineBox");
  EXPECT_EQ(&engine.TAG(), &first) << "computed once, then kept";
}

}  // namespace
