#include <gtest/gtest.h>

#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

struct LonelyEvent {
  static constexpr const char* key = "LonelyEvent";
  virtual ~LonelyEvent() = default;
  virtual void onPing() {}
};

TEST(EventBusBeforeAnyRegistration, LookupGivesNoneAndNotifyDoesNothing) {
  ASSERT_FALSE(ZQDelegateManager::hasTable());
  EXPECT_FALSE(ZQDelegateManager::delegates<LonelyEvent>().has_value());
  EXPECT_FALSE(ZQDelegateManager::delegates<LonelyEvent>(std::string("1")).has_value());
  int calls = 0;
  ZQDelegateManager::notify<LonelyEvent>([&](LonelyEvent&) { ++calls; });
  EXPECT_EQ(calls, 0);

  // After the first registration the table exists for good, even once the listener is gone.
  {
    auto l = std::make_shared<LonelyEvent>();
    ZQDelegateManager::registerListener<LonelyEvent>(l);
  }
  EXPECT_TRUE(ZQDelegateManager::hasTable());
  auto found = ZQDelegateManager::delegates<LonelyEvent>();
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->empty());
}

}  // namespace
