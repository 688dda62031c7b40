#include <gtest/gtest.h>

#include "Foundation/Util/AppDelegate/ZQAppDelegate.h"
#include "Foundation/Util/AppDelegate/ZQAppDelegateManager.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

using zq::platform::TerminateReply;

namespace {

std::vector<std::string> journal;

struct ModA : ZQObject, AppDelegateProtocol {
  std::string className() const override { return "ModA"; }
  void init() override { journal.push_back("A.init"); }
  void applicationDidFinishLaunching() override { journal.push_back("A.launched"); }
  std::optional<bool> applicationOpenFile(const std::string& path) override {
    journal.push_back("A.open " + path);
    return true;
  }
};

struct ModB : ZQObject, AppDelegateProtocol {
  std::string className() const override { return "ModB"; }
  void init() override { journal.push_back("B.init"); }
  void applicationDidFinishLaunching() override { journal.push_back("B.launched"); }
  std::optional<bool> applicationOpenFile(const std::string& path) override {
    journal.push_back("B.open " + path);
    return false;
  }
  std::optional<bool> applicationShouldHandleReopen(bool visible) override {
    journal.push_back(std::string("B.reopen ") + (visible ? "1" : "0"));
    return true;
  }
};

struct NotAModule : ZQObject {
  std::string className() const override { return "NotAModule"; }
};

struct TestDelegate : ZQAppDelegate {
  std::vector<std::string> moduleClassNames() const override { return {"ModA", "Missing", "NotAModule", "ModB"}; }
  std::string className() const override { return "TestDelegate"; }
};

struct EmptyDelegate : ZQAppDelegate {};

class AppDelegateForwarding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ZQClassRegistry::registerClass<ModA>("ModA");
    ZQClassRegistry::registerClass<ModB>("ModB");
    ZQClassRegistry::registerClass<NotAModule>("NotAModule");
    delegate = std::make_shared<TestDelegate>();
    delegate->init();
  }
  static inline std::shared_ptr<TestDelegate> delegate;
};

TEST(ClassRegistry, LooksUpUnderTheExecutableName) {
  ZQClassRegistry::registerClass<NotAModule>("Lookup");
  EXPECT_EQ(ZQClassRegistry::qualifiedName("ZQPlayerAppDelegate"), "QuorvelPlayerForMac.ZQPlayerAppDelegate");
  EXPECT_TRUE(classFromName("Lookup").has_value());
  EXPECT_FALSE(classFromName("NoSuchClass").has_value());
  EXPECT_TRUE(ZQClassRegistry::lookup("QuorvelPlayerForMac.Lookup").has_value());
}

TEST_F(AppDelegateForwarding, ModulesAreCreatedInListOrderSkippingMissingAndNonConforming) {
  ASSERT_EQ(ZQAppDelegateManager::shared().delegateArray().size(), 2u);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.init", "B.init"}));
}

TEST_F(AppDelegateForwarding, FirstImplementerAnswersAndLaterOnesAreStillCalled) {
  journal.clear();
  EXPECT_TRUE(delegate->applicationOpenFile("/m/a.mp4"));
  EXPECT_EQ(journal, (std::vector<std::string>{"A.open /m/a.mp4", "B.open /m/a.mp4"}));

  journal.clear();
  EXPECT_TRUE(delegate->applicationShouldHandleReopen(false));  // only B implements it
  EXPECT_EQ(journal, (std::vector<std::string>{"B.reopen 0"}));

  journal.clear();
  delegate->applicationDidFinishLaunching();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.launched", "B.launched"}));
}

TEST_F(AppDelegateForwarding, UnimplementedCallbacksGiveTheDefaults) {
  EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::terminateNow);
  EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
  delegate->applicationWillTerminate();
  delegate->applicationDidBecomeActive();
  delegate->applicationDidResignActive();
}

TEST_F(AppDelegateForwarding, ASecondDelegateCreatesNoModulesAndForwardsToTheShared) {
  journal.clear();
  auto second = std::make_shared<EmptyDelegate>();
  second->init();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(ZQAppDelegateManager::shared().delegateArray().size(), 2u);
  EXPECT_TRUE(second->applicationOpenFile("/x"));
  EXPECT_EQ(journal.size(), 2u);
}

}  // namespace
