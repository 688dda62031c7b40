// The surface tests' window and process set-up.
#include "Business/Player/Boxes/FloatingMenu/tests/SurfaceTestSupport.h"

#include <QApplication>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "Business/Player/tests/PlayerTestSupport.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

void surfaceTestSetUp() {
  static const bool ready = [] {
    playerTestSetUpProcess("ZQSurfaceTests");
    static zq::platform::UserDefaults store(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "defaults.json");
    ZQPreference::useDefaults(&store);
    return true;
  }();
  (void)ready;
}

SurfaceWindow::SurfaceWindow() {
  surfaceTestSetUp();
  static std::atomic<int> counter{0};
  id = "surface-window-" + std::to_string(++counter);
  container = std::make_unique<QWidget>();
  container->resize(960, 540);
  ui = std::make_shared<ZQPlayerUIManager>();
  ui->containerLayout = container.get();
  ui->setupLayers(container.get());
  ui->id = id;
  role = std::make_shared<SurfaceWindowRole>(ui);
  ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(role, id);
  manager = std::make_shared<ZQPlayerBoxManager>();
  manager->init(id);
  container->show();
  settle();
}

SurfaceWindow::~SurfaceWindow() {
  keep.clear();
  manager.reset();
  settle();
  ZQDelegateManager::unregisterAll(id);
  container.reset();
}

void SurfaceWindow::settle(int ms) { QTest::qWait(ms); }
