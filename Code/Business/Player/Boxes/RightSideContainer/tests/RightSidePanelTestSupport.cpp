// The right-side panel tests' application, views, window stand-ins, clock and store.
#include "RightSidePanelTestSupport.h"

#include "Business/Player/tests/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <atomic>
#include <random>

#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideSlide.h"
#include "Business/Player/UIManager/ZQPlayerAttachLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerFilpLayoutView.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Platform/Resources/ResourceLookup.h"

QApplication& rightSideTestApp() {
  // The edge buttons' images come from the source tree's resources, which the set-up points at.
  playerTestSetUpProcess("ZQRightSidePanelTests");
  return *qApp;
}

namespace {
class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { rightSideTestApp(); }
};
const auto* const kAppEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);
}  // namespace

TestContentView::TestContentView(Traits traits, std::vector<std::string>* journal, QWidget* parent)
    : QWidget(parent), traits_(std::move(traits)), width_(traits_.width), journal_(journal) {}

void TestContentView::contentViewDidShow() {
  ++didShowCount;
  if (journal_) journal_->push_back(traits_.identifier + ":didShow");
}

void TestContentView::contentViewDidHide() {
  ++didHideCount;
  if (journal_) journal_->push_back(traits_.identifier + ":didHide");
}

void TestContentView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(24, 26, 32, 235));
  p.setPen(QColor(255, 255, 255, 30));
  p.drawLine(0, 0, 0, height());
  QFont title = font();
  title.setPixelSize(15);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(235, 235, 240));
  p.drawText(QRect(18, 14, width() - 36, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromStdString(traits_.identifier));
  QFont row = font();
  row.setPixelSize(13);
  p.setFont(row);
  int y = 52;
  for (std::size_t i = 0; i < lines.size(); ++i, y += 34) {
    if (i == 1) p.fillRect(QRect(8, y - 4, width() - 16, 30), QColor(32, 142, 255, 60));
    p.setPen(i == 1 ? QColor(32, 142, 255) : QColor(210, 210, 215));
    p.drawText(QRect(18, y, width() - 36, 22), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
  }
}

QRect FakePlayerWindow::windowFrame() {
  if (frameOverride) return *frameOverride;
  return window ? window->geometry() : QRect();
}

std::string nextWindowId() {
  static std::atomic<int> counter{0};
  return "rightside-" + std::to_string(++counter);
}

PanelWindow::PanelWindow(QSize size, QPoint position, Layers layers) : id(nextWindowId()) {
  window = std::make_unique<QWidget>();
  window->setWindowTitle(QString::fromStdString("Panel " + id));
  window->setGeometry(QRect(position, size));
  ui = std::make_shared<ZQPlayerUIManager>();
  ui->id = id;
  if (layers == Layers::Full) {
    ui->setupLayers(window.get());
  } else {
    ui->containerLayout = window.get();
    ui->attachLayout = new ZQPlayerAttachLayoutView(window.get());
    ui->flipLayout = new ZQPlayerFilpLayoutView(window.get());
    for (QWidget* layer : {static_cast<QWidget*>(ui->attachLayout), static_cast<QWidget*>(ui->flipLayout)}) {
      ZQHostFollower::follow(layer, window.get(), [](const QRect& host) { return QRect(QPoint(0, 0), host.size()); });
    }
  }
  controller = std::make_shared<FakePlayerWindow>();
  controller->window = window.get();
  controller->ui = ui;
  ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(controller, id);
  boxManager = std::make_shared<ZQPlayerBoxManager>();
  boxManager->init(id);
  window->show();
  QApplication::processEvents();
}

PanelWindow::~PanelWindow() {
  ZQDelegateManager::unregisterAll(id);
  window.reset();
}

QWidget* PanelWindow::flip() const { return ui->flipLayout; }
QWidget* PanelWindow::attach() const { return ui->attachLayout; }

std::shared_ptr<ZQPlayerRightSideContainerManager> PanelWindow::makeManager() const {
  auto manager = std::make_shared<ZQPlayerRightSideContainerManager>();
  manager->UIManager = ui;
  manager->boxManager = boxManager;
  return manager;
}

QMouseEvent PanelWindow::mouse(QEvent::Type type, QPointF inWindow) const {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  return QMouseEvent(type, inWindow, inWindow, QPointF(window->mapToGlobal(inWindow.toPoint())), button, held,
                     Qt::NoModifier);
}

ManualSlideClock::ManualSlideClock() : now_(std::chrono::steady_clock::now()) {
  ZQPlayerRightSideSlide::setClock([this] { return now_; });
}

ManualSlideClock::~ManualSlideClock() {
  ZQPlayerRightSideSlide::finishAll();
  ZQPlayerRightSideSlide::setClock(nullptr);
}

void ManualSlideClock::advance(std::chrono::milliseconds by) {
  now_ += by;
  ZQPlayerRightSideSlide::stepAll();
}

TemporaryDefaults::TemporaryDefaults() {
  std::random_device random;
  dir_ = std::filesystem::temp_directory_path() / ("rightside-defaults-" + std::to_string(random()));
  std::filesystem::create_directories(dir_);
  store_ = std::make_unique<zq::platform::UserDefaults>(dir_ / "defaults.json");
  ZQPreference::useDefaults(store_.get());
}

TemporaryDefaults::~TemporaryDefaults() {
  ZQPreference::useDefaults(nullptr);
  store_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}
