// The device id: stable, application-specific, and never the raw machine id.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Device/DeviceId.h"
#include "zqtest/TempDir.h"

using namespace zq::platform;
using zqtest::TempDir;

namespace {

const std::string kRawId = "4c8a6f0e2b3d4e5f8a9b0c1d2e3f4a5b";

void writeText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

bool isLowerHex64(const std::string& id) {
  return id.size() == 64 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class DeviceIdTest : public ::testing::Test {
 protected:
  TempDir dir;
  UserDefaults store{dir / "store.json"};
};

}  // namespace

TEST_F(DeviceIdTest, HashOfTheMachineIdIsStableAndHidesIt) {
  writeText(dir / "machine-id", kRawId + "\n");
  const auto id = deviceIdentifierFrom({dir / "machine-id"}, store);
  EXPECT_TRUE(isLowerHex64(id)) << id;
  EXPECT_EQ(id, deviceIdentifierFrom({dir / "machine-id"}, store));
  EXPECT_NE(id, kRawId);
  EXPECT_EQ(id.find(kRawId), std::string::npos);
  EXPECT_EQ(id.find(kRawId.substr(0, 8)), std::string::npos);
  EXPECT_TRUE(store.persistentValues().empty());

  writeText(dir / "other-machine-id", "ffffffffffffffffffffffffffffffff\n");
  EXPECT_NE(deviceIdentifierFrom({dir / "other-machine-id"}, store), id);
}

TEST_F(DeviceIdTest, FallsBackToTheSecondFileThenToAStoredRandomId) {
  writeText(dir / "machine-id", kRawId);
  writeText(dir / "empty", "\n");
  const auto fromFile = deviceIdentifierFrom({dir / "machine-id"}, store);
  EXPECT_EQ(deviceIdentifierFrom({dir / "absent", dir / "empty", dir / "machine-id"}, store), fromFile);

  const auto random = deviceIdentifierFrom({dir / "absent"}, store);
  EXPECT_TRUE(isLowerHex64(random));
  EXPECT_NE(random, fromFile);
  EXPECT_EQ(store.persistentValues().size(), 1u);
  EXPECT_EQ(deviceIdentifierFrom({dir / "absent"}, store), random);
  UserDefaults reloaded(store.filePath());
  EXPECT_EQ(deviceIdentifierFrom({dir / "absent"}, reloaded), random);
  // The stored secret is not the id itself.
  EXPECT_EQ(reloaded.persistentValues().begin()->second.get<std::string>()->find(random), std::string::npos);
}

TEST_F(DeviceIdTest, ThisMachinesIdIsStableAndDoesNotContainItsMachineId) {
  // Keeps a possible random id out of the user's real configuration.
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  const auto id = deviceIdentifier();
  EXPECT_TRUE(isLowerHex64(id));
  EXPECT_EQ(deviceIdentifier(), id);
  std::ifstream in("/etc/machine-id");
  std::string raw;
  if (in >> raw && !raw.empty()) {
    EXPECT_EQ(id.find(raw), std::string::npos);
  }
}
