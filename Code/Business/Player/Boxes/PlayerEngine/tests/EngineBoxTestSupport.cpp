// The engine box tests' window, journal, defaults and main-queue helpers.
#include "EngineBoxTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include <QApplication>
#include <QCoreApplication>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/tests/ZQPlayerWindowInterfaceStub.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

#include "Business/Player/tests/PlayerTestSupport.h"

namespace {

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    playerTestSetUpProcess("engine_box_test");
    ZQClassRegistry::registerClass<ZQPlayerEngineBox>("ZQPlayerEngineBox");
    // Screen scale 2, as on the displays the render size rule was written for.
    ZQPlayerEngineBox::setScreenScaleProvider([] { return 2.0; });
  }
};
const auto* const kAppEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

std::string uniqueName(const std::string& prefix) {
  static std::atomic<int> counter{0};
  std::random_device random;
  return prefix + std::to_string(random()) + "-" + std::to_string(++counter);
}

}  // namespace

class EngineTestWindowController : public ZQPlayerWindowInterfaceStub {
 public:
  explicit EngineTestWindowController(std::shared_ptr<ZQPlayerUIManager> ui) : ui_(std::move(ui)) {}
  std::shared_ptr<ZQPlayerUIManager> UIManager() override { return ui_; }
  bool enableMovableByDragging() override { return false; }

 private:
  std::shared_ptr<ZQPlayerUIManager> ui_;
};

void EngineEventJournal::onPlayerWillStopWithFail(bool fail) {
  add("willStop:" + std::to_string(fail));
  if (auto engine = box.lock()) stopBeforePlayAtWillStop.push_back(engine->stopBeforePlay());
}

void EngineEventJournal::onPlayerDidEnd() {
  add("didEnd");
  if (atDidEnd) atDidEnd();
}

EngineTestWindow::EngineTestWindow() : id(uniqueName("engine-window-")) {
  container = std::make_unique<QWidget>();
  container->resize(960, 540);
  ui = std::make_shared<ZQPlayerUIManager>();
  ui->containerLayout = container.get();
  ui->setupLayers(container.get());
  ui->id = id;
  ui->videoLayout->id = id;
  controller = std::make_shared<EngineTestWindowController>(ui);
  ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(controller, id);
  journal = std::make_shared<EngineEventJournal>();
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxEvent>(journal, id);
  boxManager = std::make_shared<ZQPlayerBoxManager>();
  boxManager->init(id);
  for (const auto& made : boxManager->boxArray()) {
    if (auto engineBox = std::dynamic_pointer_cast<ZQPlayerEngineBox>(made)) box = engineBox;
  }
  journal->box = box;
}

EngineTestWindow::~EngineTestWindow() {
  box.reset();
  boxManager.reset();
  settle();
  ZQDelegateManager::unregisterAll(id);
}

std::shared_ptr<ZQPlayerEngineBoxInterface> EngineTestWindow::engine() const {
  return ZQDelegateManager::first<ZQPlayerEngineBoxInterface>(id);
}

std::shared_ptr<Corvex::FakeCorvex> EngineTestWindow::fake() const {
  return std::dynamic_pointer_cast<Corvex::FakeCorvex>(box->player());
}

EngineTestEnvironment::EngineTestEnvironment()
    : dir_((std::filesystem::temp_directory_path() / uniqueName("engine-defaults-")).string()) {
  std::filesystem::create_directories(dir_);
  store_ = std::make_unique<zq::platform::UserDefaults>(std::filesystem::path(dir_) / "defaults.json");
  ZQPreference::useDefaults(store_.get());
  Corvex::FakeCorvex::install();
}

EngineTestEnvironment::~EngineTestEnvironment() {
  settle();
  Corvex::FakeCorvex::uninstall();
  ZQPreference::useDefaults(nullptr);
  store_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

bool settleUntil(const std::function<bool()>& condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::string makeMediaFile(const std::string& name) {
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / uniqueName("engine-media-");
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  std::ofstream(path) << "media";
  return path.string();
}
