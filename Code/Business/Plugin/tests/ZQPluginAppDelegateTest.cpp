// The plug-in module made from the application's class list: its two global bus
// roles, its launch and activation, and the engine hand-over it enables when a
// player window becomes key.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/PlayerEngine/tests/EngineBoxTestSupport.h"
#include "Business/Plugin/Manager/ZQPluginManager.h"
#include "Business/Plugin/Module/ZQPluginAppDelegate.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

std::shared_ptr<ZQPluginAppDelegate> makeModule() {
  ZQRegisterApplicationClasses();
  const auto factory = ZQClassRegistry::lookup(
      ZQClassRegistry::qualifiedName("ZQPluginAppDelegate"));
  if (!factory)
    return nullptr;
  auto module = std::dynamic_pointer_cast<ZQPluginAppDelegate>((*factory)());
  if (module)
    module->init();
  return module;
}

TEST(PluginModule, RegistersUnderBothGlobalKeysAndLeavesWithTheModule) {
  auto module = makeModule();
  ASSERT_TRUE(module) << "the class list names the module";
  {
    const auto plugin = ZQDelegateManager::delegates<ZQPluginInterface>();
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->size(), 1u);
    EXPECT_EQ(plugin->front().get(),
              static_cast<ZQPluginInterface *>(module.get()));
    const auto appEvent = ZQDelegateManager::delegates<ZQPlayerAppEvent>();
    ASSERT_TRUE(appEvent);
    ASSERT_EQ(appEvent->size(), 1u);
    EXPECT_EQ(appEvent->front().get(),
              static_cast<ZQPlayerAppEvent *>(module.get()));

    // Without a manager window the reopen event does nothing.
    ZQDelegateManager::notify<ZQPlayerAppEvent>(
        [](ZQPlayerAppEvent &listener) { listener.windowDidReopen(); });
    EXPECT_FALSE(module->manageWindowController());
  }

  module.reset();
  EXPECT_TRUE(ZQDelegateManager::listeners("ZQPluginInterface").empty());
  EXPECT_TRUE(ZQDelegateManager::listeners("ZQPlayerAppEvent").empty());
}

TEST(PluginModule,
     LaunchMakesItTheManagersDelegateAndOnlyTheLaunchActivationIsSkipped) {
  auto module = makeModule();
  ASSERT_TRUE(module);
  EXPECT_FALSE(module->isBecomeActiveByLaunch());
  module->applicationDidFinishLaunching();
  EXPECT_EQ(ZQPluginManager::shared().delegate().get(),
            static_cast<ZQPluginManagerDelegate *>(module.get()));
  EXPECT_TRUE(ZQPluginManager::shared().pluginInfos().empty())
      << "a fresh home lists no plug-ins";
  EXPECT_TRUE(module->isBecomeActiveByLaunch());
  module->applicationDidBecomeActive();
  EXPECT_FALSE(module->isBecomeActiveByLaunch());
  module->applicationDidBecomeActive();
  EXPECT_FALSE(module->isBecomeActiveByLaunch());
}

TEST(PluginModule,
     AKeyPlayerWindowHandsItsEngineToThePluginHostOnlyWithTheModule) {
  EngineTestEnvironment environment;
  // The renderer role would make the first window's engine at once.
  environment.defaults().set("dmrKey", zq::platform::DefaultsValue(false));
  {
    EngineTestWindow window;
    window.box->playerWindowDidBecomeKey();
    EXPECT_FALSE(window.box->player())
        << "no plug-in module: no engine is made for plug-ins";
    EXPECT_FALSE(ZQPluginManager::shared().sdkManager()->corvex());
  }
  auto module = makeModule();
  ASSERT_TRUE(module);
  EngineTestWindow first;
  EngineTestWindow second;
  first.box->playerWindowDidBecomeKey();
  ASSERT_TRUE(first.fake());
  EXPECT_EQ(ZQPluginManager::shared().sdkManager()->corvex(),
            first.box->player());
  second.box->playerWindowDidBecomeKey();
  EXPECT_EQ(ZQPluginManager::shared().sdkManager()->corvex(),
            second.box->player());
  first.box->playerWindowDidBecomeKey();
  EXPECT_EQ(ZQPluginManager::shared().sdkManager()->corvex(),
            first.box->player())
      << "the last key window counts";
}

} // namespace
