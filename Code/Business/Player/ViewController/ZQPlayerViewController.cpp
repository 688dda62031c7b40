// The player window's content: boxes, layers, life cycle and file hand-over.
#include "Business/Player/ViewController/ZQPlayerViewController.h"

#include <cmath>

#include <QLayout>
#include <QWidget>
#include <QtGlobal>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxProtocol.h"
#include "Business/Player/UIManager/ZQPlayerCanvasView.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/ViewController/ZQPlayerEngineServices.h"
#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerOpenFileBoxInterface.h"
#include "Foundation/UIKit/Scene/ZQSceneCoder.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

// The build's distribution channel, reported with the analytics.
constexpr const char* kCustomChannel = "linux";

}  // namespace

ZQPlayerViewController::~ZQPlayerViewController() {
  ZQLog::log(2, "Leak", " function check: deinit in ZQPlayerViewController");
}

bool ZQPlayerViewController::init(const ZQSceneCoder& coder) {
  UIManager_.reset();
  boxManager_.reset();
  // Same rule and same coder as the window controller: the two ids are equal.
  id_ = coder.hashText();
  begin_ = std::chrono::system_clock::now();
  zqStartPlayerEngineServices(kCustomChannel);

  boxManager_ = std::make_shared<ZQPlayerBoxManager>();
  boxManager_->init(*id_);

  const auto self = std::static_pointer_cast<void>(std::dynamic_pointer_cast<ZQPlayerWindowEvent>(shared_from_this()));
  const std::string busKey = ZQDelegateManager::key(ZQPlayerWindowEvent::key, id_);
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(self, busKey); });

  if (auto window = ZQDelegateManager::first<ZQPlayerWindowInterface>(id_)) UIManager_ = window->UIManager();
  ZQLog::log(2, "Leak", " function check: init(coder:) in " + className());
  return true;
}

template <class F>
void ZQPlayerViewController::sendBoxMessage(F&& send) {
  if (!boxManager_) return;
  auto boxes = ZQDelegateManager::delegates<ZQPlayerBoxProtocol>(boxManager_->id());
  if (!boxes) return;
  for (const auto& box : *boxes) send(*box);
}

void ZQPlayerViewController::loadView() {
  ZQViewController::loadView();
  QWidget* root = view();
  if (UIManager_) {
    UIManager_->containerLayout = root;
    UIManager_->setupLayers(root);
    UIManager_->id = id_;
    if (UIManager_->videoLayout) UIManager_->videoLayout->id = id_;
  }
  sendBoxMessage([](ZQPlayerBoxProtocol& box) { box.boxLoadView(); });
}

void ZQPlayerViewController::viewDidLoad() {
  ZQViewController::viewDidLoad();
  sendBoxMessage([](ZQPlayerBoxProtocol& box) { box.boxDidLoad(); });
}

void ZQPlayerViewController::viewWillAppear() {
  ZQViewController::viewWillAppear();
  // The root view fills the window through the window's layout, set when the window was made.
  sendBoxMessage([](ZQPlayerBoxProtocol& box) { box.boxWillAppear(); });
}

void ZQPlayerViewController::viewDidAppear() {
  ZQViewController::viewDidAppear();
  sendBoxMessage([](ZQPlayerBoxProtocol& box) { box.boxDidAppear(); });
  reportElapsed("app_startup");
}

void ZQPlayerViewController::viewDidDisappear() {
  ZQViewController::viewDidDisappear();
  reportElapsed("app_exit");
}

void ZQPlayerViewController::viewDidLayout() {
  ZQViewController::viewDidLayout();
  sendBoxMessage([](ZQPlayerBoxProtocol& box) { box.boxDidLayout(); });
}

void ZQPlayerViewController::playerWindowWillResize(QWidget*, const QSize& size) {
  if (!isViewLoaded()) return;
  // In its window's layout the view sits below the menu bar and follows the window by itself;
  // sizing it to the whole window here would leave it under the bar when the window keeps its size.
  QWidget* host = view()->parentWidget();
  if (host && host->layout() && host->layout()->indexOf(view()) >= 0) return;
  view()->setGeometry(0, 0, size.width(), size.height());
}

void ZQPlayerViewController::openFiles(const std::vector<std::string>& fileNames) {
  if (fileNames.size() == 1) {
    openFile(fileNames.front());
    return;
  }
  qInfo("[OpenFile] function check: openFiles(_:) in %s count: %zu", className().c_str(), fileNames.size());
  if (!boxManager_ || fileNames.empty()) return;
  auto boxes = ZQDelegateManager::delegates<ZQPlayerOpenFileBoxInterface>(boxManager_->id());
  if (boxes && !boxes->empty()) {
    for (const auto& box : *boxes) box->openFiles(fileNames);
    return;
  }
  openFile(fileNames.front());
}

void ZQPlayerViewController::openFile(const std::string& fileName) {
  qInfo("[OpenFile] function check: openFile(fileName:) in %s fileName: %s", className().c_str(), fileName.c_str());
  if (!boxManager_) return;
  auto boxes = ZQDelegateManager::delegates<ZQPlayerOpenFileBoxInterface>(boxManager_->id());
  if (boxes && !boxes->empty()) {
    for (const auto& box : *boxes) box->openFiles({fileName});
    return;
  }
  // A window without an open-file box still plays the file: its engine box opens it directly.
  auto engines = ZQDelegateManager::delegates<ZQPlayerEngineBoxInterface>(boxManager_->id());
  if (!engines) return;
  for (const auto& engine : *engines) engine->playPath(fileName, true);
}

void ZQPlayerViewController::boxesWillTerminate() {
  sendBoxMessage([](ZQPlayerBoxProtocol& box) { box.boxWillAppTerminate(); });
}

std::int64_t ZQPlayerViewController::elapsedMilliseconds(std::chrono::system_clock::time_point begin,
                                                         std::chrono::system_clock::time_point now) {
  const auto roundedMs = [](std::chrono::system_clock::time_point t) {
    const double ms = std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
    return static_cast<std::int64_t>(std::llround(ms));
  };
  return roundedMs(now) - roundedMs(begin);
}

void ZQPlayerViewController::reportElapsed(const char* action) {
  const auto elapsed = elapsedMilliseconds(begin_, std::chrono::system_clock::now());
  zqTrackPlayerEvent("base", action, "time", std::to_string(elapsed));
}
