// Stored numbers held to what the preference pages offer, from the shipped description, and
// the speed controls that read them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Business/Player/Boxes/Speed/view/ZQPlayerSpeedViewController.h"
#include "Business/Preference/Store/ZQPreferenceLimits.h"
#include "PreferenceTestSupport.h"

namespace {

TEST(PreferenceLimits, RangesComeFromTheOfferedChoices) {
  preferenceTestApp();
  struct Case {
    const char* key;
    std::optional<std::pair<double, double>> range;
  };
  const Case cases[] = {
      {"decodingThreadsKey", std::make_pair(0.0, 8.0)},     {"seekDurationKey", std::make_pair(5.0, 30.0)},
      {"defaultMultipleSizeKey", std::make_pair(5.0, 30.0)}, {"multipleSizeRangeKey", std::make_pair(0.01, 0.25)},
      {"gifTime", std::make_pair(5.0, 30.0)},               {"seekAccurateModeKey", std::nullopt},
      {"enableInPrivateKey", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQPreferenceLimits::offeredRange(c.key), c.range) << c.key;

  struct Clamp {
    const char* key;
    double stored;
    double used;
  };
  const Clamp clamps[] = {
      {"decodingThreadsKey", 100000, 8},
      {"decodingThreadsKey", -1, 0},
      {"decodingThreadsKey", 4, 4},
      {"seekDurationKey", 0, 5},
      {"seekDurationKey", 1e12, 30},
      {"multipleSizeRangeKey", std::numeric_limits<double>::quiet_NaN(), 0.01},
      {"multipleSizeRangeKey", std::numeric_limits<double>::infinity(), 0.01},
      {"unknownKey", 123456, 123456},
  };
  for (const auto& c : clamps) EXPECT_EQ(ZQPreferenceLimits::clamped(c.key, c.stored), c.used) << c.key << " " << c.stored;
  EXPECT_EQ(ZQPreferenceLimits::clamped("decodingThreadsKey", std::numeric_limits<std::int64_t>::max()), 8);
}

class SpeedLimits : public PreferenceStoreTest {};

TEST_F(SpeedLimits, StoredSpeedsStayWithinThePopoverAndStepsWithinTheMenu) {
  struct Case {
    zq::platform::DefaultsValue speed;
    float expected;
  };
  const Case speeds[] = {{100000.0, 6.0f}, {0.5, 0.1f}, {1.0, 0.1f}, {45.0, 4.5f}, {15.0, 1.5f}, {0.0, 1.0f}, {-4.0, 1.0f}};
  for (const auto& c : speeds) {
    store->set(ZQPlayerSpeedViewController::kDefaultMultipleSizeKey, c.speed);
    EXPECT_FLOAT_EQ(ZQPlayerSpeedViewController::storedDefaultSpeed(), c.expected);
  }
  store->set(ZQPlayerSpeedViewController::kMultipleSizeRangeKey, "50");
  EXPECT_FLOAT_EQ(ZQPlayerSpeedViewController::speedStep(), 0.25f);
  store->set(ZQPlayerSpeedViewController::kMultipleSizeRangeKey, "0.05");
  EXPECT_FLOAT_EQ(ZQPlayerSpeedViewController::speedStep(), 0.05f);
}

}  // namespace
