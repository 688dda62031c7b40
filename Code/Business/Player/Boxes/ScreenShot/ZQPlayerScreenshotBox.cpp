#include "Business/Player/Boxes/ScreenShot/ZQPlayerScreenshotBox.h"

#include <QDateTime>
#include <QUrl>

#include "Business/Player/Boxes/Capture/ZQCaptureFiles.h"
#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerToolBoxInterface.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

std::string text(const char* key, const char* fallback) { return ZQUIKitStyle::localized(key, fallback).toStdString(); }

}  // namespace

ZQPlayerScreenshotBox::~ZQPlayerScreenshotBox() {
  ZQLog::log(2, "Leak", " function check: deinit in " + ZQClassRegistry::qualifiedName(className()));
}

std::string ZQPlayerScreenshotBox::itemName() { return text("boxes.tool.screenshot", "截图"); }

void ZQPlayerScreenshotBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerToolBoxEvent>();
  registerRole<ZQPlayerHardwareEvent>();
  ZQLog::log(2, "Leak", " function check: init(_:) in " + ZQClassRegistry::qualifiedName(className()));
  for (const auto& tools : allOf<ZQPlayerToolBoxInterface>()) {
    tools->addToolItem(std::make_shared<ZQPlayerToolItem>(
        ZQPlayerToolType::File, itemName(), std::string("tool_file_icon"), kPriority, true, std::string(kKey), nullptr,
        text("boxes.tool.screenshot.tooltip", "截取视频当前帧原始图片")));
  }
}

void ZQPlayerScreenshotBox::takeScreenshot() {
  const auto engines = allOf<ZQPlayerEngineBoxInterface>();
  if (engines.empty() || !engines.front()->isRunning()) return;
  const std::string path = screenshotPath();
  std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
  for (const auto& engine : engines) {
    engine->takePicture(path, [weak, path](bool) {
      if (auto self = std::static_pointer_cast<ZQPlayerScreenshotBox>(weak.lock())) self->postSavedNotification(path);
    });
  }
}

std::string ZQPlayerScreenshotBox::screenshotPath() const {
  const std::string date = ZQCaptureFiles::dateText(QDateTime::currentDateTime());
  const std::string dir = ZQCaptureFiles::folder(kSavedPathKey, "Screenshot");
  ZQBookMark::startAccessing(QUrl::fromLocalFile(QString::fromStdString(dir) + "/"));
  return ZQCaptureFiles::freePath(dir, "screenshot_", date, ".png");
}

void ZQPlayerScreenshotBox::postSavedNotification(const std::string& path) {
  if (!ZQCaptureFiles::isWritten(path)) {
    ZQLog::log(2, TAG(), "no screenshot was written to " + path);
    ZQCaptureNotifier::postFailure(text("boxes.tool.screenshot.notification.fail", "截图失败"), id());
    return;
  }
  ZQLog::log(2, TAG(), "screenshot saved to " + path);
  ZQCaptureNotification notification{
      std::string(screenshotNotification) + path, text("boxes.tool.screenshot.notification.title", "截图已保存"),
      text("boxes.tool.screenshot.notification.message", "已保存到 ") + path};
  ZQCaptureNotifier::post(notification, std::dynamic_pointer_cast<ZQCaptureNotificationObserver>(shared_from_this()),
                          id());
}

void ZQPlayerScreenshotBox::onToolItemClickWithItem(const ZQPlayerToolItemRef& item) {
  if (item && item->name == itemName()) takeScreenshot();
}

void ZQPlayerScreenshotBox::onToolImageClickWithItem(const ZQPlayerToolItemRef& item) {
  if (!item || item->name != itemName()) return;
  if (auto dir = ZQCaptureFiles::chosenFolder(kSavedPathKey)) {
    ZQBookMark::startAccessing(QUrl::fromLocalFile(QString::fromStdString(*dir) + "/"));
  }
  ZQCaptureFiles::openChosenFolder(kSavedPathKey);
}

bool ZQPlayerScreenshotBox::virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) {
  if (keyCodes != KeyCodes{1}) return false;
  takeScreenshot();
  return true;
}

void ZQPlayerScreenshotBox::onNotificationClick(const ZQCaptureNotification& notification) {
  if (notification.identifier.find(screenshotNotification) == std::string::npos) return;
  ZQCaptureFiles::openChosenFolder(kSavedPathKey);
}
