// The loop tests' window.
#include "LoopPlayTestSupport.h"

#include "Business/Player/tests/PlayerTestSupport.h"
#include "Business/Player/tests/ZQPlayerWindowInterfaceStub.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeTable.h"

#include <QKeyEvent>

#include "Platform/Dispatch/DispatchQueue.h"

namespace {

class LayerWindow : public ZQPlayerWindowInterfaceStub {
 public:
  explicit LayerWindow(std::shared_ptr<ZQPlayerUIManager> ui) : ui_(std::move(ui)) {}
  std::shared_ptr<ZQPlayerUIManager> UIManager() override { return ui_; }

 private:
  std::shared_ptr<ZQPlayerUIManager> ui_;
};

}  // namespace

void ListingToolBox::addToolItem(const ZQPlayerToolItemRef& item) {
  for (const auto& listed : items) {
    if (listed->key == item->key) return;
  }
  items.push_back(item);
}

LoopWindow::LoopWindow() {
  controlTestApp();
  container = std::make_unique<QWidget>();
  container->resize(kLayerWidth, kLayerHeight);
  // Shown, so that the controls layer hears its resizes as they happen.
  container->show();
  ui = std::make_shared<ZQPlayerUIManager>();
  ui->attachLayout = new ZQPlayerAttachLayoutView(container.get());
  ui->attachLayout->setGeometry(0, 0, kLayerWidth, kLayerHeight);
  ui->attachLayout->show();
  auto controller = std::make_shared<LayerWindow>(ui);
  ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(controller, window.id);
  window.keep.push_back(controller);
  tools = std::make_shared<ListingToolBox>();
  ZQDelegateManager::registerListener<ZQPlayerToolBoxInterface>(tools, window.id);
  window.keep.push_back(tools);

  engine = window.addEngine();
  engine->engine->setDuration(600000);
  engine->running = true;
  engine->playing = true;
  facade = window.make<ZQPlayerControlBox>();
  progress = window.make<ZQPlayerProgressBox>();
  hub = window.make<ZQPlayerHardwareBox>();
  box = window.make<ZQPlayerLoopPlayBox>();
  bar = window.make<ZQPlayerControlViewBox>();
  bar->boxLoadView();
  // The new window's "off" reaches the loop boxes on the next turn of the main queue.
  drainMainQueue();
}

LoopWindow::~LoopWindow() {
  bar.reset();
  box.reset();
  container.reset();
}

void LoopWindow::report(int64_t ms) {
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id,
                                                    [ms](ZQPlayerEngineBoxEvent& l) { l.onPlayerProgressChangedWithTime(ms); });
}

bool LoopWindow::press(std::uint16_t keyCode, Qt::KeyboardModifiers modifiers) {
  const auto scan = ZQKeyCodeTable::nativeScanCode(keyCode);
  if (!scan) return false;
  QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, modifiers, *scan, 0, 0);
  return hub->handleKeyDown(event);
}

void LoopWindow::clickTool(const ZQPlayerToolItemRef& item) {
  ZQDelegateManager::notify<ZQPlayerToolBoxEvent>(window.id,
                                                  [&](ZQPlayerToolBoxEvent& l) { l.onToolItemClickWithItem(item); });
}

void LoopWindow::switchLoopModeOn() {
  clickTool(box->loopItem());
  spinUntil([this] { return box->isRunning; });
}

std::vector<std::string> LoopWindow::seeks() const {
  std::vector<std::string> found;
  for (const auto& call : engine->calls) {
    if (call.rfind("seek:", 0) == 0) found.push_back(call);
  }
  return found;
}

void LoopWindow::forgetSeeks() { engine->calls.clear(); }

bool storedLoopMode() { return ZQPreference::defaults().boolForKey(ZQPlayerLoopPlayBox::kLoopBtnKey); }

void drainMainQueue() {
  auto done = std::make_shared<bool>(false);
  zq::platform::DispatchQueue::main()->async([done] { *done = true; });
  spinUntil([done] { return *done; });
}
