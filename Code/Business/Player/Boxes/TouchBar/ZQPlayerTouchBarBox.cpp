#include "Business/Player/Boxes/TouchBar/ZQPlayerTouchBarBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerProgressBoxInterface.h"
#include "Business/Protocols/ZQPlayerSpritesInterface.h"
#include "Business/Protocols/ZQPlayerVolumeBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/Util/Extensions/DateTimeUtil.h"
#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

QString clock(int64_t seconds) { return QString::fromStdString(DateTimeUtil::clockText(static_cast<double>(seconds))); }

double nowMs() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()); }

QImage toQImage(const Corvex::CXImagePtr& image) {
  if (!image || image->empty() || image->rgba.size() < static_cast<size_t>(image->width) * image->height * 4) return {};
  return QImage(image->rgba.data(), image->width, image->height, image->width * 4, QImage::Format_RGBA8888).copy();
}

}  // namespace

ZQPlayerTouchBarBox::ZQPlayerTouchBarBox()
    : updateThrottle_(std::make_unique<Throttle>("Throttle", kUpdateMs, zq::platform::DispatchQueue::main())) {
  for (int i = 0; i < kStripCount; ++i) spriteRequestIds_.push_back(kFirstRequestId + i);
}

ZQPlayerTouchBarBox::~ZQPlayerTouchBarBox() {
  ZQLog::log(2, "Leak", " function check: deinit in " + ZQClassRegistry::qualifiedName(className()));
}

void ZQPlayerTouchBarBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerProgressBoxEvent>();
  ZQLog::log(2, "Leak", " function check: init(_:) in " + ZQClassRegistry::qualifiedName(className()));
}

// --- The bar and its items ---

ZQTouchBarModel& ZQPlayerTouchBarBox::touchBar() {
  if (!touchBar_) {
    ZQTouchBarModel model;
    if (auto manager = boxManager()) model.customizationIdentifier = manager->id();
    model.defaultItemIdentifiers = {kPlaybackTime, kSlider, kRemainingTime};
    model.customizationAllowedItemIdentifiers = model.defaultItemIdentifiers;
    touchBar_ = model;
  }
  return *touchBar_;
}

bool ZQPlayerTouchBarBox::makeItem(const std::string& identifier) {
  if (identifier == kSlider) {
    auto slider = std::make_shared<ZQTouchBarPlaySlider>();
    auto cell = std::make_shared<ZQTouchBarPlaySliderCell>();
    slider->cell = cell;
    slider->delegate = std::dynamic_pointer_cast<ZQTouchBarPlaySliderDelegate>(shared_from_this());
    slider->minValue = 0;
    slider->maxValue = 100;
    touchBarPlaySlider_ = slider;
    touchBarPlaySliderCell_ = cell;
    items_.push_back(slider);
    return true;
  }
  if (identifier == kPlaybackTime || identifier == kRemainingTime) {
    auto label = std::make_shared<ZQTouchBarTimeLabel>();
    (identifier == kPlaybackTime ? playbackTimeLabel_ : remainingTimeLabel_) = label;
    items_.push_back(label);
    return true;
  }
  return false;
}

void ZQPlayerTouchBarBox::attachTouchBar() {
  auto window = firstOf<ZQPlayerWindowInterface>();
  if (!window || !window->supportTouchBar()) return;
  if (auto engine = firstOf<ZQPlayerEngineBoxInterface>()) {
    if (engine->mediaType() != ZQMediaType::File) return;
  }
  auto control = firstOf<ZQPlayerControlBoxInterface>();
  if (control) {
    const std::string extension = QFileInfo(control->currentURL().path()).suffix().toStdString();
    const auto& audio = ZQSupportFileUtil::audioExtensions();
    if (!extension.empty() && std::find(audio.begin(), audio.end(), extension) != audio.end()) return;
  }
  if (isAttached_) return;
  touchBar();
  isAttached_ = true;
}

void ZQPlayerTouchBarBox::detachTouchBar() {
  if (!isAttached_) return;
  spriteRequestImages_.clear();
  isAttached_ = false;
  if (auto cell = touchBarPlaySliderCell()) {
    cell->thumbnails.clear();
    cell->backgroundImage.reset();
  }
}

void ZQPlayerTouchBarBox::onPlayerPrepared() {
  attachTouchBar();
  prepareThumbnailStrip();
}

// --- The strip ---

std::vector<int32_t> ZQPlayerTouchBarBox::stripPositions(int count) {
  std::vector<int32_t> positions;
  if (count <= 0) return positions;
  const int32_t step = 1000 / count;
  for (int i = 0; i < count; ++i) positions.push_back(i * step);
  return positions;
}

void ZQPlayerTouchBarBox::prepareThumbnailStrip() {
  auto control = firstOf<ZQPlayerControlBoxInterface>();
  mediaUrl_ = control ? std::optional<std::string>(control->currentURL().toString().toStdString()) : std::nullopt;
  // 41 decodes per medium are spent only for a bar that shows them.
  if (!isAttached_) return;
  requestThumbnailStrip();
}

void ZQPlayerTouchBarBox::requestThumbnailStrip() {
  // Sent from the main thread, where the engine box and its engine object live.
  requestTime_ = nowMs();
  const auto positions = stripPositions(static_cast<int>(spriteRequestIds_.size()));
  const auto engines = allOf<ZQPlayerEngineBoxInterface>();
  for (size_t i = 0; i < positions.size(); ++i) {
    for (const auto& engine : engines) {
      if (auto player = engine->player()) {
        player->requestVideoThumbnail(kThumbnailHeight, positions[i], spriteRequestIds_[i], 1);
      }
    }
  }
}

void ZQPlayerTouchBarBox::onVideoThumbnailResponseWithImage(const Corvex::CXImagePtr& image, int32_t id) {
  if (std::find(spriteRequestIds_.begin(), spriteRequestIds_.end(), id) == spriteRequestIds_.end()) return;
  QImage picture = toQImage(image);
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    handleThumbnail(picture, id);
    return;
  }
  std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
  QMetaObject::invokeMethod(QCoreApplication::instance(), [weak, picture, id] {
    if (auto self = std::static_pointer_cast<ZQPlayerTouchBarBox>(weak.lock())) self->handleThumbnail(picture, id);
  });
}

void ZQPlayerTouchBarBox::handleThumbnail(const QImage& image, int32_t id) {
  if (std::find(spriteRequestIds_.begin(), spriteRequestIds_.end(), id) == spriteRequestIds_.end()) return;
  spriteRequestImages_[id] = image;
  if (spriteRequestImages_.size() != spriteRequestIds_.size()) return;
  composeStrip();
  ZQLog::log(2, TAG(), "[TouchBar] responseTime: " + std::to_string(nowMs() - requestTime_));
}

void ZQPlayerTouchBarBox::composeStrip() {
  auto control = firstOf<ZQPlayerControlBoxInterface>();
  const auto current =
      control ? std::optional<std::string>(control->currentURL().toString().toStdString()) : std::nullopt;
  if (current != mediaUrl_) return;
  if (spriteRequestImages_.size() != spriteRequestIds_.size()) return;
  auto cell = touchBarPlaySliderCell();
  if (!cell) return;
  std::vector<QImage> list;
  for (int32_t tag : spriteRequestIds_) {
    auto found = spriteRequestImages_.find(tag);
    if (found != spriteRequestImages_.end()) list.push_back(found->second);
  }
  cell->thumbnails = std::move(list);
  cell->backgroundImage.reset();
}

// --- Display ---

void ZQPlayerTouchBarBox::scheduleUpdate() {
  if (!isAttached_) return;
  std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
  updateThrottle_->call([weak] {
    if (auto self = std::static_pointer_cast<ZQPlayerTouchBarBox>(weak.lock())) self->updateProgress();
  });
}

void ZQPlayerTouchBarBox::updateProgress() {
  auto control = firstOf<ZQPlayerControlBoxInterface>();
  auto progress = firstOf<ZQPlayerProgressBoxInterface>();
  const int64_t d = control ? control->videoTimeLength() : -1;
  const int64_t h = progress ? progress->toPlaybackTime() : -1;
  auto slider = touchBarPlaySlider();
  auto elapsed = playbackTimeLabel();
  auto remaining = remainingTimeLabel();
  if (d > 0 && h >= 0) {
    if (slider) slider->setDoubleValue(static_cast<double>(h) / static_cast<double>(d) * 100);
    if (elapsed) elapsed->text = clock(h / 1000);
    if (remaining) remaining->text = clock((d - h) / 1000);
    return;
  }
  if (slider) slider->setDoubleValue(0);
  if (elapsed) elapsed->text = clock(0);
  if (remaining) remaining->text = clock(0);
}

// --- Scrubbing ---

double ZQPlayerTouchBarBox::sliderTime() {
  auto slider = touchBarPlaySlider();
  auto control = firstOf<ZQPlayerControlBoxInterface>();
  if (!slider || slider->maxValue <= 0) return 0;
  const int64_t duration = control ? control->videoTimeLength() : 0;
  return std::trunc(slider->doubleValue() / slider->maxValue * static_cast<double>(duration));
}

void ZQPlayerTouchBarBox::playSliderTouchesBegan() {
  auto control = firstOf<ZQPlayerControlBoxInterface>();
  if (control && control->isPlaying()) {
    eachOf<ZQPlayerControlBoxInterface>([](ZQPlayerControlBoxInterface& c) { c.pausePlay(true); });
    isPauseBeforeSeek_ = false;
  }
  eachOf<ZQPlayerVolumeBoxInterface>([](ZQPlayerVolumeBoxInterface& v) { v.muteForSeeking(); });
  eachOf<ZQPlayerSpritesInterface>([](ZQPlayerSpritesInterface& s) { s.hideSprite(); });
}

void ZQPlayerTouchBarBox::playSliderTouchesMoved() {
  const auto t = static_cast<int64_t>(sliderTime());
  eachOf<ZQPlayerProgressBoxInterface>([t](ZQPlayerProgressBoxInterface& p) { p.performSeek(t, false, nullptr); });
}

void ZQPlayerTouchBarBox::playSliderTouchesEnded() {
  const auto t = static_cast<int64_t>(sliderTime());
  std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
  eachOf<ZQPlayerProgressBoxInterface>([&](ZQPlayerProgressBoxInterface& p) {
    p.seek(t, false, [weak] {
      if (auto self = std::static_pointer_cast<ZQPlayerTouchBarBox>(weak.lock())) self->finishSeek();
    });
  });
}

void ZQPlayerTouchBarBox::finishSeek() {
  if (isPauseBeforeSeek_) {
    const bool pause = *isPauseBeforeSeek_;
    eachOf<ZQPlayerControlBoxInterface>([pause](ZQPlayerControlBoxInterface& c) { c.pausePlay(pause); });
    isPauseBeforeSeek_.reset();
  }
  eachOf<ZQPlayerVolumeBoxInterface>([](ZQPlayerVolumeBoxInterface& v) { v.recoverAfterSeeking(); });
}
