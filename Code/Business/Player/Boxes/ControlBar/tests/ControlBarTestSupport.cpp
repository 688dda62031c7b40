// The control tests' application, windows and recording engine box.
#include "ControlBarTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "Business/Player/tests/PlayerTestSupport.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Platform/Resources/ResourceLookup.h"

QApplication& controlTestApp() {
  static const bool ready = [] {
    playerTestSetUpProcess("ZQControlTests");  // private XDG folders, resources, the application
    static zq::platform::UserDefaults store(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "defaults.json");
    ZQPreference::useDefaults(&store);
    return true;
  }();
  (void)ready;
  return *qApp;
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
