#include "Business/Player/Boxes/Gif/ZQPlayerGifBox.h"

#include <QDateTime>

#include "Business/Player/Boxes/Capture/ZQCaptureFiles.h"
#include "Business/Player/Boxes/Gif/ZQPlayerGifSettings.h"
#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerToolBoxInterface.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

std::string text(const char* key, const char* fallback) { return ZQUIKitStyle::localized(key, fallback).toStdString(); }

}  // namespace

ZQPlayerGifBox::~ZQPlayerGifBox() {
  ZQLog::log(2, "Leak", " function check: deinit in " + ZQClassRegistry::qualifiedName(className()));
}

std::string ZQPlayerGifBox::itemName() { return text("boxes.tool.gif", "GIF录制"); }

int32_t ZQPlayerGifBox::gifImageHeight() { return ZQPlayerGifSettings::imageHeight(); }

void ZQPlayerGifBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerToolBoxEvent>();
  registerRole<ZQPlayerHardwareEvent>();
  ZQLog::log(2, "Leak", " function check: init(_:) in " + ZQClassRegistry::qualifiedName(className()));
  for (const auto& tools : allOf<ZQPlayerToolBoxInterface>()) {
    tools->addToolItem(std::make_shared<ZQPlayerToolItem>(ZQPlayerToolType::File, itemName(),
                                                          std::string("tool_file_icon"), kPriority, true, std::nullopt,
                                                          nullptr, text("boxes.tool.gif.toolTop", "截取一段视频并保存为GIF")));
  }
}

std::string ZQPlayerGifBox::gifPath() const {
  const std::string date = ZQCaptureFiles::dateText(QDateTime::currentDateTime());
  return ZQCaptureFiles::freePath(ZQCaptureFiles::folder(kSavedPathKey, "gif"), "gif_", date, ".gif");
}

void ZQPlayerGifBox::startRecording() {
  if (isGifShowing_) return;
  const auto engines = allOf<ZQPlayerEngineBoxInterface>();
  if (engines.empty() || !engines.front()->isPlaying()) return;
  showGifPath_ = gifPath();
  const int32_t height = gifImageHeight();
  ZQLog::log(2, TAG(), "recording " + *showGifPath_ + " at height " + std::to_string(height));
  for (const auto& engine : engines) engine->startRecordGIF(*showGifPath_, height);
  gifManager_ = std::make_unique<ZQPlayerGifManager>();
  gifManager_->UIManager = UIManager();
  isGifShowing_ = true;
  gifManager_->showControlView(std::dynamic_pointer_cast<ZQPlayerGifViewDelegate>(shared_from_this()), boxManager());
}

void ZQPlayerGifBox::gifViewDidFinishRecording() {
  // The recording is over whether or not anyone hears of the file.
  isGifShowing_ = false;
  if (!showGifPath_) return;
  const std::string path = *showGifPath_;
  if (!ZQCaptureFiles::isWritten(path)) {
    ZQLog::log(2, TAG(), "no GIF was written to " + path);
    ZQCaptureNotifier::postFailure(text("boxes.tool.gif.notification.fail", "GIF录制失败"), id());
    return;
  }
  ZQLog::log(2, TAG(), "GIF saved to " + path);
  ZQCaptureNotification notification{std::string(gifNotification) + path,
                                     text("boxes.tool.gif.notification.title", "GIF已保存"),
                                     text("boxes.tool.gif.notification.message", "已保存到 ") + path};
  ZQCaptureNotifier::post(notification, std::dynamic_pointer_cast<ZQCaptureNotificationObserver>(shared_from_this()),
                          id());
}

void ZQPlayerGifBox::onToolItemClickWithItem(const ZQPlayerToolItemRef& item) {
  if (item && item->name == itemName()) startRecording();
}

void ZQPlayerGifBox::onToolImageClickWithItem(const ZQPlayerToolItemRef& item) {
  if (!item || item->name != itemName()) return;
  if (auto dir = ZQCaptureFiles::chosenFolder(kSavedPathKey)) {
    ZQBookMark::startAccessing(QUrl::fromLocalFile(QString::fromStdString(*dir) + "/"));
  }
  ZQCaptureFiles::openChosenFolder(kSavedPathKey);
}

bool ZQPlayerGifBox::virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) {
  if (keyCodes != KeyCodes{55, 1}) return false;
  startRecording();
  return true;
}

void ZQPlayerGifBox::onPlayerDidStopWithFail(bool) {
  if (isGifShowing_ && gifManager_ && gifManager_->gifControlView()) gifManager_->gifControlView()->stopButtonAction();
}

void ZQPlayerGifBox::onNotificationShow(const ZQCaptureNotification& notification) {
  // Only this box's own recording counts; another window's GIF says nothing about this one.
  if (showGifPath_ && notification.identifier == std::string(gifNotification) + *showGifPath_) isGifShowing_ = false;
}

void ZQPlayerGifBox::onNotificationClick(const ZQCaptureNotification& notification) {
  if (notification.identifier.find(gifNotification) == std::string::npos) return;
  ZQCaptureFiles::openChosenFolder(kSavedPathKey);
}
