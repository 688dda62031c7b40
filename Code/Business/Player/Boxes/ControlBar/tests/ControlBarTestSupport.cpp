// The control tests' application, windows and recording engine box.
#include "ControlBarTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Platform/Resources/ResourceLookup.h"

QApplication& controlTestApp() {
  static int argc = 1;
  static char name[] = "ZQControlTests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Settings of the run go to a folder of its own, never to the user's.
    char folder[] = "/tmp/zq-control-test-XXXXXX";
    const std::filesystem::path root = mkdtemp(folder);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      std::filesystem::create_directories(root / name);
      setenv(name, (root / name).c_str(), 1);
    }
    static zq::platform::UserDefaults store(root / "defaults.json");
    ZQPreference::useDefaults(&store);
    auto* created = new QApplication(argc, argv);
    zq::platform::setResourceDirectory(std::filesystem::path(ZQ_SOURCE_DIR) / "Code" / "Resources");
    return created;
  }();
  return *app;
}

namespace {
class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { controlTestApp(); }
};
const auto* const kAppEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);
}  // namespace

std::string nextControlWindowId() {
  static std::atomic<int> counter{0};
  return "control-test-" + std::to_string(++counter);
}

ControlTestWindow::ControlTestWindow() : id(nextControlWindowId()), manager(std::make_shared<ZQPlayerBoxManager>()) {
  manager->init(id);
}

ControlTestWindow::~ControlTestWindow() { ZQDelegateManager::sync([&] { ZQDelegateManager::unregisterAll(id); }); }

std::shared_ptr<RecordingEngineBox> ControlTestWindow::addEngine() {
  auto engine = std::make_shared<RecordingEngineBox>();
  engine->engine = std::make_shared<Corvex::FakeCorvex>();
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(engine, id);
  keep.push_back(engine);
  return engine;
}
