#include "Business/Player/Boxes/Sprite/ZQPlayerSpriteBox.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QThread>
#include <cmath>

#include "Business/Player/UIManager/ZQPlayerAttachLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Foundation/Util/Extensions/DateTimeUtil.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

QImage toQImage(const Corvex::CXImage& image) {
  if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) return {};
  return QImage(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888).copy();
}

}  // namespace

ZQPlayerSpriteBox::ZQPlayerSpriteBox()
    : snapThrottle_(std::make_unique<Throttle>("Throttle", kThrottleMs, zq::platform::DispatchQueue::main())) {}

ZQPlayerSpriteBox::~ZQPlayerSpriteBox() {
  ZQLog::log(2, "Leak", " function check: deinit in " + ZQClassRegistry::qualifiedName(className()));
}

void ZQPlayerSpriteBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerSpritesInterface>();
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerHardwareEvent>();
  registerRole<ZQPlayerWindowEvent>();
  ZQLog::log(2, "Leak", " function check: init(_:) in " + ZQClassRegistry::qualifiedName(className()));
}

void ZQPlayerSpriteBox::boxDidLoad() { setupViews(); }

void ZQPlayerSpriteBox::setupViews() {
  auto ui = UIManager();
  QWidget* host = ui ? ui->attachLayout.data() : nullptr;
  if (!host || snapView_) return;
  snapView_ = new ZQPlayerSpritesView(host);
  snapView_->hide();
  dotView_ = new ZQPlayerSpriteDot(host);
  dotView_->hide();
}

// --- Rules ---

bool ZQPlayerSpriteBox::inBand(double x, double yFromBottom, double width, double margin) {
  return yFromBottom >= kBandBottom && yFromBottom <= kBandTop && x > margin && x < width - margin;
}

double ZQPlayerSpriteBox::clampedCentre(double x, double width, double imageWidth, double margin) {
  const double low = imageWidth / 2 + margin;
  const double high = width - imageWidth / 2 - margin;
  if (x < low) return low;
  if (x > high) return high;
  return x;
}

int32_t ZQPlayerSpriteBox::requestPosition(double x, double width, double margin) {
  const double usable = width - 2 * margin;
  if (usable <= 0) return 0;
  return static_cast<int32_t>(std::trunc((x - margin) * 1000 / usable));
}

int64_t ZQPlayerSpriteBox::spriteTimeAt(double x, double width, double margin, int64_t duration) {
  const double usable = width - 2 * margin;
  if (usable <= 0) return 0;
  return static_cast<int64_t>(std::trunc(static_cast<double>(duration) * (x - margin) / usable));
}

// --- Hover ---

void ZQPlayerSpriteBox::mouseMovedWith(QMouseEvent& event) {
  if (!ZQPreference::defaults().boolForKey(kEnableKey)) return;
  if (!isLoadFile_) return;
  auto control = firstOf<ZQPlayerControlBoxInterface>();
  const int64_t duration = control ? control->videoTimeLength() : 0;
  if (duration < 1) return;
  auto ui = UIManager();
  QWidget* layer = ui ? ui->attachLayout.data() : nullptr;
  if (!layer) return;
  // The window's own controls layer measures the pointer, whichever window has the focus.
  const QPointF point = layer->mapFromGlobal(event.globalPosition());
  const QSize size = layer->size();
  std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
  snapThrottle_->call([weak, point, size, duration] {
    if (auto self = std::static_pointer_cast<ZQPlayerSpriteBox>(weak.lock())) self->updateSprite(point, size, duration);
  });
}

void ZQPlayerSpriteBox::updateSprite(const QPointF& point, const QSize& layer, int64_t duration) {
  const double x = point.x();
  const double y = layer.height() - point.y();
  const double width = layer.width();
  if (!snapView_ || !dotView_ || !inBand(x, y, width, margin_)) {
    hideViews();
    return;
  }
  snapView_->show();
  dotView_->show();
  offsetX_ = clampedCentre(x, width, imageWidth_, margin_);
  const int32_t position = requestPosition(x, width, margin_);
  for (const auto& engine : allOf<ZQPlayerEngineBoxInterface>()) engine->requestSpriteThumbnail(position);
  spriteTime_ = spriteTimeAt(x, width, margin_, duration);
  snapView_->setTimeText(QString::fromStdString(DateTimeUtil::shortClockText(static_cast<double>(spriteTime_ / 1000))));
  layoutSprite(x, layer);
}

void ZQPlayerSpriteBox::layoutSprite(double x, const QSize& layer) {
  if (!dotView_ || !snapView_ || !dotView_->parentWidget()) return;
  const int dot = ZQPlayerSpriteDot::kSize;
  dotView_->setGeometry(static_cast<int>(std::lround(x - margin_ / 2)), layer.height() - kDotBottom - dot, dot, dot);
  const QSize picture = snapView_->imageSize();
  snapView_->setGeometry(static_cast<int>(std::lround(offsetX_ - imageWidth_ / 2)),
                         layer.height() - kPreviewBottom - picture.height(), picture.width(), picture.height());
  dotView_->raise();
  snapView_->raise();
  if (!spriteValid_) {
    hideViews();
    spriteTime_ = -1;
  }
}

void ZQPlayerSpriteBox::hideViews() {
  if (dotView_ && dotView_->isVisible()) dotView_->hide();
  if (snapView_ && snapView_->isVisible()) snapView_->hide();
}

void ZQPlayerSpriteBox::hideSprite() {
  hideViews();
  spriteTime_ = -1;
}

void ZQPlayerSpriteBox::onPlayerDidStopWithFail(bool) {
  isLoadFile_ = false;
  hideSprite();
  spriteValid_ = false;
}

// --- Answers ---

void ZQPlayerSpriteBox::onVideoThumbnailResponseWithImage(const Corvex::CXImagePtr& image, int32_t id) {
  if (id != spriteImageId) return;
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    handleThumbnail(image);
    return;
  }
  // Views belong to the main thread, whichever thread the answer came on.
  std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
  QMetaObject::invokeMethod(QCoreApplication::instance(), [weak, image] {
    if (auto self = std::static_pointer_cast<ZQPlayerSpriteBox>(weak.lock())) self->handleThumbnail(image);
  });
}

void ZQPlayerSpriteBox::handleThumbnail(const Corvex::CXImagePtr& image) {
  if (!isLoadFile_) {
    hideSprite();
    return;
  }
  spriteValid_ = true;
  if (image) showImage(toQImage(*image));
}

void ZQPlayerSpriteBox::showImage(const QImage& image) {
  if (!snapView_ || !snapView_->parentWidget() || image.isNull()) return;
  imageWidth_ = image.width();
  snapView_->setImage(image);
}
