// Full screen, window sizes and the pauses that follow the window.
#include "Business/Player/Boxes/FullScreen/ZQPlayerFullScreenBox.h"
#include "Foundation/UIKit/Menu/ZQMainMenu.h"

#include <chrono>
#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"
#include "Business/Player/Boxes/FullScreen/ZQPlayerMagnificationRecognizer.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace Rules = ZQPlayerFullScreenRules;

namespace {

// The snapshot fills the layer at the picture's aspect, up or down.
class ZQPlayerSnapshotView : public ZQImageView {
 public:
  using ZQImageView::ZQImageView;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = QSizeF(image_.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, image_);
  }
};

QScreen* screenOf(const QWidget* w) {
  return w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

// What a window's own area may fill: the screen less the desktop's panels and the window manager's
// frame around the window (its title bar and borders).
QSizeF usableScreenSize(const QWidget* w) {
  QScreen* screen = screenOf(w);
  if (!screen) return QSizeF(10000, 10000);
  QSizeF size(screen->availableGeometry().size());
  if (w) size -= QSizeF(w->frameGeometry().size() - w->geometry().size());
  return size;
}

// The window's area moved so that the window, frame and all, lies on the screen's usable part.
QRect keptOnScreen(QRect target, const QWidget* w) {
  QScreen* screen = screenOf(w);
  if (!screen || !w) return target;
  const QRect outer = w->frameGeometry(), inner = w->geometry();
  const QRect usable = screen->availableGeometry().adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                                            inner.right() - outer.right(),
                                                            inner.bottom() - outer.bottom());
  if (target.right() > usable.right()) target.moveRight(usable.right());
  if (target.bottom() > usable.bottom()) target.moveBottom(usable.bottom());
  if (target.left() < usable.left()) target.moveLeft(usable.left());
  if (target.top() < usable.top()) target.moveTop(usable.top());
  return target;
}

}  // namespace

ZQPlayerFullScreenBox::ZQPlayerFullScreenBox() = default;

ZQPlayerFullScreenBox::~ZQPlayerFullScreenBox() {
  delete magnificationGestureRecognizer_.data();
  delete fullScreenButton_.data();
}

void ZQPlayerFullScreenBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerControlViewBoxEvent>();
  registerRole<ZQPlayerHardwareEvent>();
  registerRole<ZQPlayerWindowEvent>();
  registerRole<ZQPlayerEngineBoxEvent>();
}

double ZQPlayerFullScreenBox::now() const {
  if (clock_) return clock_();
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

std::string ZQPlayerFullScreenBox::snapshotPath() {
  return ZQFileManager::cachesSubdirectory("fullscreen") + "/snapshot.tmp";
}

QWidget* ZQPlayerFullScreenBox::window() const {
  auto ui = UIManager();
  return ui && ui->containerLayout ? ui->containerLayout->window() : nullptr;
}

// --- Views ---

ZQControlBarButton* ZQPlayerFullScreenBox::fullScreenButton() {
  if (!fullScreenButton_) {
    fullScreenButton_ = new ZQControlBarButton;
    std::weak_ptr<ZQPlayerFullScreenBox> weak = std::static_pointer_cast<ZQPlayerFullScreenBox>(shared_from_this());
    QObject::connect(fullScreenButton_, &ZQControlBarButton::action, fullScreenButton_, [weak](ZQControlBarButton*) {
      if (auto self = weak.lock()) self->toggleFullScreen();
    });
    updateButtonImage();
  }
  return fullScreenButton_;
}

void ZQPlayerFullScreenBox::updateButtonImage() {
  if (!fullScreenButton_) return;
  const char* name = isFullScreen_ ? "fullscreen_selected" : "fullscreen";
  const QImage image = zqPlayerImageNamed(name);
  fullScreenButton_->setImages(image, image);
  fullScreenButton_->update();
}

ZQImageView* ZQPlayerFullScreenBox::snapshotImageView() {
  if (!snapshotImageView_) {
    snapshotImageView_ = new ZQPlayerSnapshotView;
    snapshotImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshotImageView_->hide();
  }
  return snapshotImageView_;
}

ZQPlayerMagnificationRecognizer* ZQPlayerFullScreenBox::magnificationGestureRecognizer() {
  if (!magnificationGestureRecognizer_) {
    std::weak_ptr<ZQPlayerFullScreenBox> weak = std::static_pointer_cast<ZQPlayerFullScreenBox>(shared_from_this());
    magnificationGestureRecognizer_ = new ZQPlayerMagnificationRecognizer([weak](ZQPlayerMagnificationRecognizer& r) {
      if (auto self = weak.lock()) self->handleMagnify(r);
    });
  }
  return magnificationGestureRecognizer_;
}

void ZQPlayerFullScreenBox::boxLoadView() {
  updateButtonImage();
  auto ui = UIManager();
  if (!ui || !ui->videoSnapshotLayout) return;
  ZQImageView* view = snapshotImageView();
  view->setParent(ui->videoSnapshotLayout);
  // All edges on the layer's.
  ZQHostFollower::follow(view, ui->videoSnapshotLayout, [](const QRect& host) { return QRect(QPoint(0, 0), host.size()); });
  view->hide();
}

void ZQPlayerFullScreenBox::boxDidAppear() {
  for (const auto& window : allOf<ZQPlayerWindowInterface>()) window->addWindowGesture(magnificationGestureRecognizer());
  updateSizeLimits(std::nullopt);
}

void ZQPlayerFullScreenBox::onControlViewDidLoad() {
  ZQControlBarButton* button = fullScreenButton();
  button->setParent(nullptr);
  for (const auto& bar : allOf<ZQPlayerControlViewBoxInterface>()) bar->addToolView(button, kButtonPriority);
}

// --- Switching ---

void ZQPlayerFullScreenBox::switchWindow() {
  if (auto controller = firstOf<ZQPlayerWindowInterface>()) {
    controller->toggleFullScreen();
    return;
  }
  QWidget* w = window();
  if (!w) return;
  if (w->isFullScreen()) {
    w->showNormal();
  } else {
    w->showFullScreen();
  }
}

void ZQPlayerFullScreenBox::toggleFullScreen() {
  // A switch waiting for its picture takes no second request (a key pressed twice).
  if (switchPending_) return;
  // Stay-on-top would keep a full-screen window above everything; it is given back afterwards.
  for (const auto& window : allOf<ZQPlayerWindowInterface>()) {
    if (!window->alwaysOnTop()) continue;
    if (!alwaysOnTopBeforeSwitch_) alwaysOnTopBeforeSwitch_ = true;
    window->setAlwaysOnTop(false);
  }
  if (!window()) {
    restoreAlwaysOnTop();
    return;
  }
  // An old picture must not stand in for this switch.
  std::error_code ignored;
  std::filesystem::remove(snapshotPath(), ignored);

  auto done = std::make_shared<bool>(false);
  std::weak_ptr<ZQPlayerFullScreenBox> weak = std::static_pointer_cast<ZQPlayerFullScreenBox>(shared_from_this());
  auto proceed = [weak, done](bool) {
    if (*done) return;
    *done = true;
    auto self = weak.lock();
    if (!self) return;
    self->switchPending_ = false;
    self->switchWindow();
  };
  switchPending_ = true;
  const auto engines = allOf<ZQPlayerEngineBoxInterface>();
  if (engines.empty()) {
    proceed(false);
    return;
  }
  for (const auto& engine : engines) engine->takeSnapshot(proceed);
  // The engine may never answer: the switch goes ahead without the picture.
  if (!*done) QTimer::singleShot(kSnapshotWaitMs, qApp, [proceed] { proceed(false); });
}

void ZQPlayerFullScreenBox::restoreAlwaysOnTop() {
  if (!alwaysOnTopBeforeSwitch_) return;
  alwaysOnTopBeforeSwitch_.reset();
  for (const auto& window : allOf<ZQPlayerWindowInterface>()) window->setAlwaysOnTop(true);
}

void ZQPlayerFullScreenBox::exitFullScreenIfNeeded() {
  auto window = firstOf<ZQPlayerWindowInterface>();
  if (window && window->isFullScreen()) toggleFullScreen();
}

void ZQPlayerFullScreenBox::enterFullScreenIfNeeded() {
  auto window = firstOf<ZQPlayerWindowInterface>();
  if (!window || !window->isFullScreen()) toggleFullScreen();
}

void ZQPlayerFullScreenBox::openMediaToFullScreenIfNeeded() {
  if (!ZQPreference::defaults().boolForKey("openMediaToFullScreen") || !shouldEnterFullScreenWhenFirstPlay_) return;
  shouldEnterFullScreenWhenFirstPlay_ = false;
  if (window()) switchWindow();
}

void ZQPlayerFullScreenBox::showSnapshot(double duration) {
  ZQImageView* view = snapshotImageView();
  const QImage image(QString::fromStdString(snapshotPath()));
  view->setImage(image);
  if (QWidget* layer = view->parentWidget()) view->setGeometry(layer->rect());
  auto* effect = new QGraphicsOpacityEffect(view);
  effect->setOpacity(1.0);
  view->setGraphicsEffect(effect);
  view->show();
  view->raise();
  // The picture fades out over the switch's own animation time, then goes with its file.
  const int ms = std::isfinite(duration) && duration > 0 ? static_cast<int>(std::lround(duration * 1000)) : 0;
  auto* fade = new QPropertyAnimation(effect, "opacity", effect);
  fade->setDuration(ms);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  fade->setEasingCurve(QEasingCurve::InQuad);
  std::weak_ptr<ZQPlayerFullScreenBox> weak = std::static_pointer_cast<ZQPlayerFullScreenBox>(shared_from_this());
  QObject::connect(fade, &QPropertyAnimation::finished, view, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->snapshotImageView_) {
      self->snapshotImageView_->hide();
      self->snapshotImageView_->setImage(QImage());
    }
    std::error_code ignored;
    std::filesystem::remove(snapshotPath(), ignored);
  });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// --- Input ---

bool ZQPlayerFullScreenBox::isVideoArea(const QPoint& globalPosition) const {
  auto ui = UIManager();
  QWidget* w = window();
  if (!ui || !w) return false;
  QWidget* hit = QApplication::widgetAt(globalPosition);
  if (!hit || hit->window() != w) return false;
  if (hit == w || hit == ui->containerLayout || hit == ui->backdropLayout() || hit == ui->backgroundImageView())
    return true;
  if (ui->videoLayout && (hit == ui->videoLayout || ui->videoLayout->isAncestorOf(hit))) return true;
  if (hit == snapshotImageView_) return true;
  // A layer itself is hit only where none of its controls lies.
  return hit == ui->videoLoadingLayout || hit == ui->videoSnapshotLayout || hit == ui->attachLayout ||
         hit == ui->flipLayout;
}

void ZQPlayerFullScreenBox::leftMouseDownWith(QMouseEvent& event) {
  doubleClickPending_ =
      event.type() == QEvent::MouseButtonDblClick && isVideoArea(event.globalPosition().toPoint());
}

void ZQPlayerFullScreenBox::leftMouseUpWith(QMouseEvent&) {
  if (!doubleClickPending_) return;
  doubleClickPending_ = false;
  toggleFullScreen();
}

bool ZQPlayerFullScreenBox::virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) { return handleKeys(keyCodes); }

bool ZQPlayerFullScreenBox::handleKeys(const KeyCodes& keyCodes) {
  auto window = firstOf<ZQPlayerWindowInterface>();
  const bool full = window && window->isFullScreen();
  auto scale = [this](double step, ScaleDirection direction) {
    if (auto frame = scaledWindowFrame(step)) applyWindowFrame(*frame, direction, kKeyScaleIntervalMs);
  };
  switch (Rules::keyAction(keyCodes)) {
    case Rules::KeyAction::exitFullScreen:
      if (!full) return false;
      exitFullScreenIfNeeded();
      return true;
    case Rules::KeyAction::enterFullScreen:
      if (full) return false;
      enterFullScreenIfNeeded();
      return true;
    case Rules::KeyAction::grow:
      scale(windowAdjustDelta, ScaleDirection::grow);
      return true;
    case Rules::KeyAction::shrink:
      scale(-windowAdjustDelta, ScaleDirection::shrink);
      return true;
    case Rules::KeyAction::none:
      break;
  }
  return false;
}

void ZQPlayerFullScreenBox::suspendMagnification() {
  auto* recognizer = magnificationGestureRecognizer();
  recognizer->setEnabled(false);
  QPointer<ZQPlayerMagnificationRecognizer> guarded = recognizer;
  QTimer::singleShot(300, recognizer, [guarded] {
    if (guarded) guarded->setEnabled(true);
  });
}

void ZQPlayerFullScreenBox::handleMagnify(ZQPlayerMagnificationRecognizer& recognizer) {
  using State = ZQPlayerMagnificationRecognizer::State;
  if (recognizer.state() == State::began) {
    lastMagnification_ = recognizer.magnification();
  } else if (recognizer.state() == State::changed) {
    const double d = recognizer.magnification() - lastMagnification_;
    auto frame = scaledWindowFrame(d);
    if (!frame) return;
    lastMagnification_ = recognizer.magnification();
    const ScaleDirection direction = d > 0.015 ? ScaleDirection::grow : d < -0.015 ? ScaleDirection::shrink : ScaleDirection::none;
    applyWindowFrame(*frame, direction, kPinchScaleIntervalMs);
  }
}

// --- Sizes ---

void ZQPlayerFullScreenBox::learnAspect(const QSizeF& size) {
  const auto aspect = Rules::aspectOf(size);
  if (!aspect) return;  // a zero side says nothing about the shape
  if (!Rules::aspectChanged(nonFullScreenAspect_, *aspect)) return;
  nonFullScreenAspect_ = *aspect;
  updateSizeLimits(size);
}

void ZQPlayerFullScreenBox::updateSizeLimits(std::optional<QSizeF> videoSize) {
  QWidget* w = window();
  if (!videoSize && !w) return;
  const QSizeF size = videoSize ? *videoSize : QSizeF(w->size());
  const QSizeF minimum = w ? QSizeF(w->minimumSize()) : QSizeF();
  const auto limits = Rules::sizeLimits(size, minimum, usableScreenSize(w));
  currentMinSize_ = limits.minSize;
  currentMaxSize_ = limits.maxSize;
}

double ZQPlayerFullScreenBox::chromeHeight() {
  QMenuBar* bar = ZQMainMenu::menuBarOf(window());
  return bar && bar->isVisible() ? bar->height() : 0;
}

std::optional<QRectF> ZQPlayerFullScreenBox::scaledWindowFrame(double step) {
  auto window = firstOf<ZQPlayerWindowInterface>();
  if (!window) return std::nullopt;
  // Scaled as the video area it holds; the menu bar keeps its height.
  const double chrome = isFullScreen_ ? 0 : chromeHeight();
  QRectF area(window->windowFrame());
  area.setTop(area.top() + chrome);
  auto scaled = Rules::scaledWindowFrame(area, step, nonFullScreenAspect_, currentMinSize_, currentMaxSize_);
  if (scaled) scaled->setTop(scaled->top() - chrome);
  return scaled;
}

void ZQPlayerFullScreenBox::applyWindowFrame(const QRectF& frame, ScaleDirection direction, double minimumInterval) {
  const double time = now();
  if (!(time - fullScreenSwitchTime_ > minimumInterval)) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSizeF screenSize = screen ? QSizeF(screen->geometry().size()) : QSizeF(10000, 10000);
  if (direction == ScaleDirection::grow && !isFullScreen_) {
    if (frame.height() >= screenSize.height() - 20 || frame.width() >= screenSize.width()) {
      suspendMagnification();
      enterFullScreenIfNeeded();
      fullScreenSwitchTime_ = time;
      return;
    }
  }
  if (direction == ScaleDirection::shrink && isFullScreen_) {
    if (frame.height() <= screenSize.height() || frame.width() <= screenSize.width()) {
      suspendMagnification();
      exitFullScreenIfNeeded();
      fullScreenSwitchTime_ = time;
      return;
    }
  }
  if (isFullScreen_) return;
  for (const auto& window : allOf<ZQPlayerWindowInterface>()) window->setWindowFrame(frame.toRect());
}

void ZQPlayerFullScreenBox::adaptWindowToVideo(const Corvex::CXVideoHeader& header) {
  if (!ZQPreference::defaults().boolForKey("adaptWindowSizeToResolutionkey")) return;
  auto windowRole = firstOf<ZQPlayerWindowInterface>();
  QWidget* w = window();
  if (!windowRole || !w) return;
  const auto aspect = Rules::aspectOf(QSizeF(header.width, header.height));
  if (!aspect) return;  // a header without a size changes nothing
  const QRectF frame(windowRole->windowFrame());
  // The window's menu bar sits above the video: the aspect is the video area's, not the whole window's.
  const double chrome = isFullScreen_ ? 0 : chromeHeight();
  const QSizeF screen = usableScreenSize(w) - QSizeF(0, chrome);
  nonFullScreenAspect_ = *aspect;
  const QSizeF size = Rules::adaptedWindowSize(frame.size() - QSizeF(0, chrome), *aspect, isFullScreen_, screen,
                                               QSizeF(w->minimumSize()) - QSizeF(0, chrome));
  if (!isFullScreen_) {
    const QRect target = keptOnScreen(Rules::centredFrame(frame, size + QSizeF(0, chrome)).toRect(), w);
    ZQLog::log(2, "FullScreenBox",
               "fit to " + std::to_string(header.width) + "x" + std::to_string(header.height) + ": " +
                   std::to_string(target.width()) + "x" + std::to_string(target.height()) + " (menu bar " +
                   std::to_string(int(chrome)) + ")");
    for (const auto& window : allOf<ZQPlayerWindowInterface>()) window->updateWindowFrameAnimated(target);
  }
  QScreen* mainScreen = QGuiApplication::primaryScreen();
  const double scale = mainScreen ? mainScreen->devicePixelRatio() : 2.0;
  for (const auto& engine : allOf<ZQPlayerEngineBoxInterface>()) {
    if (auto player = engine->player()) {
      player->resize(static_cast<int32_t>(size.width() * scale), static_cast<int32_t>(size.height() * scale));
    }
  }
  if (auto ui = UIManager(); ui && ui->videoLayout) {
    ui->videoLayout->videoAspect = nonFullScreenAspect_;
    ui->videoLayout->updateVideoConstraints();
  }
  updateSizeLimits(size);
}

// --- Window and engine events ---

void ZQPlayerFullScreenBox::playerWindowWillEnterFullScreen() {
  isFullScreen_ = true;
  updateButtonImage();
  if (ZQPreference::defaults().boolForKey("autoPlayWhenToEntryFullscreen")) {
    for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) facade->pausePlay(false);
  }
}

void ZQPlayerFullScreenBox::playerWindowDidEnterFullScreen() { restoreAlwaysOnTop(); }

void ZQPlayerFullScreenBox::playerWindowWillExitFullScreen() {
  isFullScreen_ = false;
  updateButtonImage();
  if (ZQPreference::defaults().boolForKey("autoPauseWhenToExitFullscreen")) {
    for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) facade->pausePlay(true);
  }
}

void ZQPlayerFullScreenBox::playerWindowDidExitFullScreen() {
  if (QWidget* w = window()) learnAspect(QSizeF(w->frameGeometry().size()));
  restoreAlwaysOnTop();
}

void ZQPlayerFullScreenBox::playerWindowWillResize(QWidget*, const QSize& size) { learnAspect(QSizeF(size)); }

void ZQPlayerFullScreenBox::playerWindowStartCustomAnimationToEnterFullScreen(QWidget*, QScreen*, double duration) {
  showSnapshot(duration);
}

void ZQPlayerFullScreenBox::playerWindowStartCustomAnimationToExitFullScreen(QWidget*, const QRect&, double duration) {
  showSnapshot(duration);
}

void ZQPlayerFullScreenBox::autoPause(const std::string& key, bool& flag) {
  if (!ZQPreference::defaults().boolForKey(key)) return;
  for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) {
    if (!facade->isPlaying()) continue;
    flag = true;
    facade->pausePlay(true);
  }
}

void ZQPlayerFullScreenBox::autoResume(const std::string& key, bool& flag) {
  if (!ZQPreference::defaults().boolForKey(key) || !flag) return;
  for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) {
    flag = false;
    facade->pausePlay(false);
  }
}

void ZQPlayerFullScreenBox::playerWindowWillMiniaturize() {
  autoPause(kPrefKeyAutoPlayPauseWhenToNormal, isPausedDueToMiniaturization_);
}

void ZQPlayerFullScreenBox::playerWindowDidDeminiaturize() {
  autoResume(kPrefKeyAutoPlayPauseWhenToNormal, isPausedDueToMiniaturization_);
}

void ZQPlayerFullScreenBox::playerWindowDidResignKey() {
  autoPause(kPrefKeyAutoPlayPauseWhenToWindowFocuse, isPausedDueToInactive_);
}

void ZQPlayerFullScreenBox::playerWindowDidBecomeKey() {
  autoResume(kPrefKeyAutoPlayPauseWhenToWindowFocuse, isPausedDueToInactive_);
}

void ZQPlayerFullScreenBox::onPlayerSourceWillChanged() { openMediaToFullScreenIfNeeded(); }

void ZQPlayerFullScreenBox::onVideoHeaderDidOccured(const Corvex::CXVideoHeader& header) { adaptWindowToVideo(header); }
