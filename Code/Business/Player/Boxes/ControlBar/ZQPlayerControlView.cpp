// The control bar's controls, their layout and their actions.
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Foundation/UIKit/Fade/ZQViewFade.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerSpritesInterface.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Extensions/DateTimeUtil.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

// The progress bar's integer steps stand for the fraction 0...1 of the medium.
constexpr int kProgressSteps = 10000;

std::optional<std::string> windowIdOf(const std::weak_ptr<ZQPlayerBoxManager>& manager) {
  auto alive = manager.lock();
  if (!alive) return std::nullopt;
  return alive->id();
}

bool windowIsMiniMode(const std::weak_ptr<ZQPlayerBoxManager>& manager) {
  auto alive = manager.lock();
  if (!alive) return false;
  auto window = ZQDelegateManager::first<ZQPlayerWindowInterface>(alive->id());
  return window && window->isMiniMode();
}

QImage image(const char* name) { return zqPlayerImageNamed(name); }

ZQControlBarButton* makeMomentary(QWidget* parent, const char* normal, const char* alternate) {
  auto* button = new ZQControlBarButton(parent);
  button->setImages(image(normal), image(alternate));
  button->setButtonType(ZQControlBarButton::Type::momentaryChange);
  return button;
}

ZQButton* makeToggle(QWidget* parent, const char* off, const char* on) {
  auto* button = new ZQButton(parent);
  button->setImage(image(off), ZQButton::kStateOff);
  button->setImage(image(on), ZQButton::kStateOn);
  button->setState(ZQButton::kStateOff);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

void flip(ZQButton* button) {
  button->setState(button->state() == ZQButton::kStateOn ? ZQButton::kStateOff : ZQButton::kStateOn);
}

QRectF centredAt(QPointF centre, QSizeF size) {
  return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

}  // namespace

ZQPlayerControlView::ZQPlayerControlView(const std::shared_ptr<ZQPlayerBoxManager>& manager)
    : QWidget(nullptr),
      boxManager(manager),
      playButtonStateDebouncer_("Debouncer", 100, zq::platform::DispatchQueue::main()),
      volumeChangeDebouncer_("Debouncer", 1000, zq::platform::DispatchQueue::main()) {
  setAttribute(Qt::WA_TranslucentBackground);
  setupControls();
  // The volume boxes refresh a new bar's volume controls here once they exist.
  setExtraButtonsHidden(windowIsMiniMode(boxManager), false);
}

ZQPlayerControlView::~ZQPlayerControlView() = default;

void ZQPlayerControlView::setupControls() {
  progressBar = new ZQSlider(this);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  progressBar->cell().knobWidth = 13;
  progressBar->cell().knobHeight = 13;
  progressBar->cell().barRadius = 0;
  progressBar->setRange(0, kProgressSteps);
  progressBar->setEnabled(false);
  progressBar->installEventFilter(this);
  connect(progressBar, &ZQSlider::action, this, [this] { progressBarAction(); });

  stopButton = makeMomentary(this, "stop", "stop_selected");
  stopButton->setObjectName(QStringLiteral("stopButton"));
  connect(stopButton, &ZQControlBarButton::action, this, [this] { stopButtonAction(); });
  backwardButton = makeMomentary(this, "previous", "previous_selected");
  connect(backwardButton, &ZQControlBarButton::action, this, [this] { backwardButtonAction(); });
  // A plain momentary button until a medium is prepared; then a toggle whose on state plays.
  playButton = makeMomentary(this, "play", "pause");
  playButton->setObjectName(QStringLiteral("playButton"));
  connect(playButton, &ZQControlBarButton::action, this, [this] { playButtonAction(); });
  forwardButton = makeMomentary(this, "next", "next_selected");
  connect(forwardButton, &ZQControlBarButton::action, this, [this] { forwardButtonAction(); });

  playbackTimeText = new QLabel(this);
  playbackTimeText->setObjectName(QStringLiteral("playbackTimeText"));
  playbackTimeText->setTextInteractionFlags(Qt::NoTextInteraction);
  playbackTimeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont timeFont = playbackTimeText->font();
  timeFont.setPixelSize(15);
  playbackTimeText->setFont(timeFont);
  QPalette timePalette = playbackTimeText->palette();
  timePalette.setColor(QPalette::WindowText, ZQUIKitStyle::white(0.7));
  playbackTimeText->setPalette(timePalette);
  playbackTimeText->setAttribute(Qt::WA_TransparentForMouseEvents);

  interpFrameBtn = makeToggle(this, "control_FPS", "control_FPS_selected");
  interpFrameBtn->setHidden(true);
  interpFrameBtn->setToolTip(ZQUIKitStyle::localized("boxes.control.interp", "将视频补帧至60FPS"));
  interpFrameBtn->addTarget(this, [this](ZQButton*) { interpButtonAction(); });

  HDRBtn = makeToggle(this, "control_HDR", "control_HDR_selected");
  HDRBtn->setHidden(true);
  HDRBtn->setToolTip(ZQUIKitStyle::localized("boxes.control.HDR", "开启高动态光照渲染"));
  HDRBtn->addTarget(this, [this](ZQButton*) { HDRButtonAction(); });

  volumeBtn = makeToggle(this, "volume_off", "volume");
  volumeBtn->addTarget(this, [this](ZQButton*) { volumeButtonAction(); });

  volumeBar = new ZQSlider(this);
  volumeBar->cell().activeColor = ZQUIKitStyle::white(0.7);
  volumeBar->setRange(0, 100);
  connect(volumeBar, &ZQSlider::action, this, [this] { volumeBarAction(); });

  volumeText = new ZQLabel(this);
  volumeText->setTextColor(ZQUIKitStyle::white(0.7));
  QFont volumeFont = volumeText->font();
  volumeFont.setPixelSize(11);
  volumeText->setFont(volumeFont);
  volumeText->setAlignment(Qt::AlignCenter);
  volumeText->setHidden(true);

  updateProgress(0);
  layoutControls();
}

ZQPlayerControlView::Layout ZQPlayerControlView::layoutFor(const QSizeF& size, const QSizeF& timeTextSize,
                                                           const QSizeF& volumeTextSize) {
  // The rules are written from the bar's bottom edge; y is converted once here.
  const double w = size.width();
  const double h = size.height();
  const double midX = w / 2;
  const QSizeF button(24, 24);
  Layout l;
  l.progressBar = QRectF(10, h - 32 - 29, w - 20, 29);
  l.stop = QRectF(midX - 88 - 12, h - 12 - 24, 24, 24);
  l.previous = QRectF(midX - 44 - 12, h - 12 - 24, 24, 24);
  const double rowCentreY = l.stop.center().y();
  l.play = centredAt(QPointF(midX, rowCentreY), button);
  l.next = centredAt(QPointF(midX + 44, l.previous.center().y()), button);
  l.timeText = QRectF(160 - timeTextSize.width(), rowCentreY - timeTextSize.height() / 2, timeTextSize.width(),
                      timeTextSize.height());
  l.interp = QRectF(l.timeText.right() + 20, rowCentreY + 1 - 23.0 / 2, 24, 23);
  l.HDR = QRectF(l.interp.right() + 20, rowCentreY + 1 - 12, 24, 24);
  l.volumeButton = QRectF(midX + 88 - 12, h - 12 - 24, 24, 24);
  l.volumeBar = QRectF(l.volumeButton.right() + 5, l.volumeButton.center().y() - 9, 80, 18);
  l.volumeText = centredAt(QPointF(l.volumeButton.center().x(), l.volumeBar.center().y()), volumeTextSize);
  return l;
}

void ZQPlayerControlView::layoutControls() {
  const Layout l = layoutFor(size(), playbackTimeText->sizeHint(), volumeText->sizeHint());
  progressBar->setGeometry(l.progressBar.toRect());
  stopButton->setGeometry(l.stop.toRect());
  backwardButton->setGeometry(l.previous.toRect());
  playButton->setGeometry(l.play.toRect());
  forwardButton->setGeometry(l.next.toRect());
  playbackTimeText->setGeometry(l.timeText.toAlignedRect());
  interpFrameBtn->setGeometry(l.interp.toRect());
  HDRBtn->setGeometry(l.HDR.toRect());
  volumeBtn->setGeometry(l.volumeButton.toRect());
  volumeBar->setGeometry(l.volumeBar.toRect());
  volumeText->setGeometry(l.volumeText.toAlignedRect());
}

void ZQPlayerControlView::resizeEvent(QResizeEvent*) { layoutControls(); }

void ZQPlayerControlView::paintEvent(QPaintEvent*) {}

QString ZQPlayerControlView::timeText(int64_t ms, int64_t duration) {
  return QString("%1 / %2")
      .arg(QString::fromStdString(DateTimeUtil::clockText(static_cast<double>(ms / 1000))))
      .arg(QString::fromStdString(DateTimeUtil::clockText(static_cast<double>(duration / 1000))));
}

void ZQPlayerControlView::updateProgress(int64_t ms) {
  // With no known length the bar stays at its start.
  const double fraction = duration != 0 ? static_cast<double>(ms) / static_cast<double>(duration) : 0.0;
  if (std::isfinite(fraction)) progressBar->setValue(static_cast<int>(std::lround(fraction * kProgressSteps)));
  playbackTimeText->setText(timeText(ms, duration));
  layoutControls();
}

bool ZQPlayerControlView::eventFilter(QObject* watched, QEvent* event) {
  // The slider sends its action from inside these events; the phase is read by the delegate.
  if (watched == progressBar) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        currentProgressEvent_ = ProgressEvent::mouseDown;
        break;
      case QEvent::MouseMove:
        currentProgressEvent_ = ProgressEvent::mouseDragged;
        break;
      case QEvent::MouseButtonRelease:
        currentProgressEvent_ = ProgressEvent::mouseUp;
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ZQPlayerControlView::progressBarAction() {
  const double v = (progressBar->hasDragged || !progressBar->fixValue) ? progressBar->doubleValue()
                                                                        : *progressBar->fixValue;
  auto t = static_cast<int64_t>(static_cast<double>(duration) * (v / progressBar->maximum()));
  // The time of the hover thumbnail on show wins: a click seeks to what the picture showed.
  if (auto manager = boxManager.lock()) {
    if (auto sprite = ZQDelegateManager::first<ZQPlayerSpritesInterface>(manager->id())) {
      const int64_t spriteTime = sprite->currentSpriteTime();
      if (spriteTime >= 0) t = spriteTime;
    }
  }
  updateProgress(t);
  if (auto target = delegate.lock()) target->progressBarChanged(t);
  currentProgressEvent_.reset();
}

void ZQPlayerControlView::playButtonAction() {
  auto target = delegate.lock();
  if (!target) return;
  target->playButtonClicked(playButton->state() == ZQControlBarButton::kStateOff);
}

void ZQPlayerControlView::stopButtonAction() {
  auto target = delegate.lock();
  if (!target || !boxManager.lock()) return;
  target->stopButtonClicked();
}

void ZQPlayerControlView::volumeButtonAction() {
  flip(volumeBtn);
  auto target = delegate.lock();
  if (!target) return;
  target->volumeButtonClicked(volumeBtn->state() == ZQButton::kStateOn);
}

void ZQPlayerControlView::volumeBarAction() {
  auto target = delegate.lock();
  if (!target) return;
  target->volumeBarChanged(volumeBar->value());
}

void ZQPlayerControlView::HDRButtonAction() {
  flip(HDRBtn);
  auto target = delegate.lock();
  if (!target) return;
  target->updateHDR(HDRBtn->state() != ZQButton::kStateOff);
}

void ZQPlayerControlView::interpButtonAction() {
  flip(interpFrameBtn);
  auto target = delegate.lock();
  if (!target) return;
  target->updateFrameInterpolation(interpFrameBtn->state() != ZQButton::kStateOff);
}

void ZQPlayerControlView::forwardButtonAction() {
  if (auto target = delegate.lock()) target->forwardButtonClicked();
}

void ZQPlayerControlView::backwardButtonAction() {
  if (auto target = delegate.lock()) target->backwardButtonClicked();
}

void ZQPlayerControlView::setVolume(int32_t volume) {
  volumeBtn->setState(volume > 0 ? ZQButton::kStateOn : ZQButton::kStateOff);
  volumeBar->setValue(volume);  // the bar only reaches 100; the number shows the rest
  volumeDidChange(QString::number(volume));
  // The volume boxes take the value and the mute state here once they exist.
}

void ZQPlayerControlView::volumeDidChange(const QString& text) {
  // An empty block replaces the pending one, so the button waits for the last change.
  volumeChangeDebouncer_.call([] {});
  if (!volumeBtn->isHidden()) ZQViewFade::fade(volumeBtn, true);
  if (volumeText->isHidden()) ZQViewFade::fade(volumeText, false);
  volumeText->setText(text);
  layoutControls();
  QPointer<ZQPlayerControlView> self = this;
  volumeChangeDebouncer_.call([self] {
    if (self) self->showVolumeButton();
  });
}

void ZQPlayerControlView::showVolumeButton() {
  ZQViewFade::fade(volumeBtn, false);
  ZQViewFade::fade(volumeText, true);
}

void ZQPlayerControlView::updateForPreparedMedia() {
  const auto id = windowIdOf(boxManager);
  std::optional<ZQMediaType> mediaType;
  if (auto engine = ZQDelegateManager::first<ZQPlayerEngineBoxInterface>(id)) mediaType = engine->mediaType();
  bool casting = false;
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
      id, [&](ZQPlayerControlBoxInterface& facade) { casting = facade.isDMRActive(); });
  if (casting) {
    progressBar->setEnabled(true);
  } else {
    const bool live = mediaType == ZQMediaType::Live;
    ZQLog::log(2, "progressBar", live ? "isEnabled = false" : "isEnabled = true");
    progressBar->setEnabled(!live);
    showInterpFrame = true;
    if (width() >= 900) ZQViewFade::setHidden(interpFrameBtn, false);
  }
  playButton->setButtonType(ZQControlBarButton::Type::toggle);
  playButton->setState(ZQControlBarButton::kStateOn);
}

void ZQPlayerControlView::updatePauseState(bool paused) {
  // Only the last of quick changes lands.
  QPointer<ZQPlayerControlView> self = this;
  playButtonStateDebouncer_.call([self, paused] {
    if (self && self->playButton)
      self->playButton->setState(paused ? ZQControlBarButton::kStateOff : ZQControlBarButton::kStateOn);
  });
}

void ZQPlayerControlView::setExtraButtonsHidden(bool hidden, bool animated) {
  const bool hideHDR = hidden || !supportHDR;
  const bool hideInterp = hidden || !showInterpFrame;
  const bool hideStop = hidden;
  if (animated) {
    ZQViewFade::setHiddenAnimated(HDRBtn, hideHDR);
    ZQViewFade::setHiddenAnimated(interpFrameBtn, hideInterp);
    ZQViewFade::setHiddenAnimated(stopButton, hideStop);
  } else {
    ZQViewFade::setHidden(HDRBtn, hideHDR);
    ZQViewFade::setHidden(interpFrameBtn, hideInterp);
    ZQViewFade::setHidden(stopButton, hideStop);
  }
}

void ZQPlayerControlView::updateHDRButton() {
  if (windowIsMiniMode(boxManager)) return;
  ZQViewFade::setHidden(HDRBtn, !supportHDR);
}
