// The open-file box: bus roles, the file panel, drops, and the engine's news for the surface.
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"

#include <QUrl>
#include <QMimeData>
#include <filesystem>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileByDefaultUtil.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerFloatingMenuBoxInterface.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/OpenPanel/ZQOpenPanel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Platform/Application/FileNames.h"
#include "Business/Protocols/ZQFileInfoInterface.h"
#include "Business/Protocols/ZQSystemNotificationInterface.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/FileInfo/ZQFileInfoRows.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Network addresses a drop may carry; anything else dropped (other schemes, files on other
// hosts) is left out.
bool isDroppableAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == "magnet") return true;  // the torrent box takes it
  return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

}  // namespace

ZQPlayerOpenFileBox::ZQPlayerOpenFileBox() = default;

ZQPlayerOpenFileBox::~ZQPlayerOpenFileBox() {
  if (timer_) timer_->deleteLater();
  // A surface that never reached the controls layer has no parent to free it.
  if (openFileView_ && !openFileView_->parent()) delete openFileView_.data();
}

void ZQPlayerOpenFileBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (boxManager()) {
    registerRole<ZQPlayerOpenFileBoxInterface>();
    registerRole<ZQPlayerEngineBoxEvent>();
    registerRole<ZQPlayerWindowEvent>();
    registerRole<ZQPlayerBTBoxEvent>();
    // The location notification's clicks come here from the start, whether or not the hub is
    // made yet: the box takes its key on the bus itself.
    auto self = std::dynamic_pointer_cast<ZQSystemNotificationEvent>(shared_from_this());
    ZQDelegateManager::registerListener<ZQSystemNotificationEvent>(self, std::string(kOpenFileNotificationIdentifier));
  }
  // Each new window claims the movie types again, quietly.
  ZQPlayerOpenFileByDefaultUtil::setAsDefaultApplication();
}

ZQMenuItemInfo ZQPlayerOpenFileBox::openFileMenuItem() {
  ZQMenuItemInfo item;
  item.ID = kOpenFileMenuID;
  item.title = ZQUIKitStyle::localized("boxes.openfile.openfile", "").toStdString();
  item.priorityValue = kOpenFileMenuPriority;
  std::weak_ptr<ZQPlayerBaseBox> weakSelf = weak_from_this();
  item.tapEvent = [weakSelf](QAction*) {
    if (auto self = std::static_pointer_cast<ZQPlayerOpenFileBox>(weakSelf.lock())) self->showOpenPanel();
  };
  return item;
}

ZQMenuItemInfo ZQPlayerOpenFileBox::fileInfoMenuItem() {
  ZQMenuItemInfo item;
  item.ID = kFileInfoMenuID;
  item.title = ZQUIKitStyle::localized("boxes.openfile.fileinfo", "").toStdString();
  item.priorityValue = kFileInfoMenuPriority;
  std::weak_ptr<ZQPlayerBaseBox> weakSelf = weak_from_this();
  item.tapEvent = [weakSelf](QAction*) {
    if (auto self = std::static_pointer_cast<ZQPlayerOpenFileBox>(weakSelf.lock())) self->fileInfoDidClicked();
  };
  return item;
}

void ZQPlayerOpenFileBox::fileInfoDidClicked() {
  qInfo("[OpenFile] function check: fileInfoDidClicked() in %s", ZQClassRegistry::qualifiedName(className()).c_str());
  auto manager = boxManager();
  if (!manager) return;
  std::weak_ptr<ZQPlayerBaseBox> weakSelf = weak_from_this();
  const ZQFileInfoRowList rows = ZQFileInfoRows::build(ZQFileInfoRows::gather(manager->id().value_or("")), [weakSelf](const ZQFileInfoModelPtr& row) {
    if (auto self = std::static_pointer_cast<ZQPlayerOpenFileBox>(weakSelf.lock())) self->locationClicked(row);
  });
  if (rows.empty()) return;
  ZQDelegateManager::notify<ZQFileInfoInterface>([&](ZQFileInfoInterface& module) { module.showFileInfo(rows); });
}

void ZQPlayerOpenFileBox::locationClicked(const ZQFileInfoModelPtr& row) {
  if (!row || !row->value || row->value->empty()) return;
  const QString path = QString::fromStdString(*row->value);
  if (auto* clipboard = QGuiApplication::clipboard()) {
    clipboard->clear();
    clipboard->setText(path);
  }
  ZQUserNotification notification;
  notification.identifier = kOpenFileNotificationIdentifier;
  notification.title = ZQServiceSettings::text("fileinfo.base.location.notification.title").toStdString();
  notification.subtitle = ZQServiceSettings::text("fileinfo.base.location.notification.subtitle").toStdString();
  ZQDelegateManager::notify<ZQSystemNotificationInterface>([&](ZQSystemNotificationInterface& hub) { hub.show(notification); });
  const auto cut = path.lastIndexOf('/');
  const QString folder = cut > 0 ? path.left(cut) : (cut == 0 ? QStringLiteral("/") : QString());
  if (!folder.isEmpty()) currentDirUrl_ = QUrl::fromLocalFile(folder);
}

void ZQPlayerOpenFileBox::onNotificationClick(const ZQUserNotification&) {
  if (currentDirUrl_) ZQServiceSettings::openLocalFolder(currentDirUrl_->toLocalFile());
}

void ZQPlayerOpenFileBox::boxLoadView() {
  const ZQMenuItemInfo openEntry = openFileMenuItem();
  eachOf<ZQPlayerFloatingMenuBoxInterface>([&](ZQPlayerFloatingMenuBoxInterface& menu) { menu.updateMenuItem(openEntry); });
  auto ui = UIManager();
  if (ui && ui->flipLayout) {
    ui->flipLayout->delegate = std::dynamic_pointer_cast<ZQPlayerFilpLayoutViewDelegate>(shared_from_this());
  }
  openFileView()->setParent(nullptr);
  if (ui && ui->attachLayout) attachSurface(ui->attachLayout);
}

std::function<void(const QString&)>& ZQPlayerOpenFileBox::alertPresenter() {
  // None: the alert belongs to the player window (see presentAlert).
  static std::function<void(const QString&)> presenter;
  return presenter;
}

void ZQPlayerOpenFileBox::presentAlert(const QString& message) {
  if (alertPresenter()) {
    alertPresenter()(message);
    return;
  }
  QWidget* window = nullptr;
  if (auto ui = UIManager(); ui && ui->containerLayout) window = ui->containerLayout->window();
  ZQAlert::showForWindow(window, std::nullopt, message, ZQAlertStyle::critical);
}

void ZQPlayerOpenFileBox::showOpenPanel() {
  ZQOpenPanel panel;
  panel.setWindowTitle(ZQUIKitStyle::localized("boxes.openfile.select", "boxes.openfile.select"));
  panel.setCanCreateDirectories(true);
  panel.setCanChooseFiles(true);
  panel.setCanChooseDirectories(true);
  panel.setAllowsMultipleSelection(true);
  std::vector<std::string> chosen;
  for (const QString& path : panel.runModal()) chosen.push_back(path.toStdString());
  if (!chosen.empty()) openFiles(chosen);
}

void ZQPlayerOpenFileBox::openFile(const std::string& fileName) {
  if (fileName.empty()) return;
  qInfo("[OpenFile] function check: openFile(fileName:) in %s fileName: %s",
        ZQClassRegistry::qualifiedName(className()).c_str(), fileName.c_str());
  auto manager = boxManager();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
      manager->id(), [&](ZQPlayerControlBoxInterface& facade) { facade.play(fileName, true); });
}

bool ZQPlayerOpenFileBox::isDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(zq::platform::nativePath(path)), error);
}

std::vector<std::string> ZQPlayerOpenFileBox::droppedPaths(const QMimeData& data) {
  std::vector<std::string> paths;
  if (!data.hasUrls()) return paths;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) {
      // Only files of this machine: a file address naming another host is not opened.
      if (!url.host().isEmpty() && url.host() != "localhost") continue;
      // Read from the address's own bytes: a name that is not UTF-8 is kept as it is.
      const QString path = zq::platform::localFileUrl(url.toEncoded()).toLocalFile();
      if (!path.isEmpty()) paths.push_back(path.toStdString());
    } else if (isDroppableAddress(url)) {
      paths.push_back(url.toString(QUrl::FullyEncoded).toStdString());
    }
  }
  return paths;
}

int ZQPlayerOpenFileBox::draggingEntered(const QMimeData& data) {
  return droppedPaths(data).empty() ? kDragOperationNone : kDragOperationCopy;
}

bool ZQPlayerOpenFileBox::performDragOperation(const QMimeData& data) { return handleDrop(data); }

bool ZQPlayerOpenFileBox::handleDrop(const QMimeData& data) {
  const auto paths = droppedPaths(data);
  if (paths.empty()) return false;
  openFiles(paths);
  return true;
}

void ZQPlayerOpenFileBox::onPlayerSourceWillChanged() {
  if (openFileView_) openFileView_->hide();
}

void ZQPlayerOpenFileBox::onVideoHeaderDidOccured(const Corvex::CXVideoHeader& header) { videoHeader_ = header; }

void ZQPlayerOpenFileBox::onPlayerPrepared() {
  const ZQMenuItemInfo entry = fileInfoMenuItem();
  eachOf<ZQPlayerFloatingMenuBoxInterface>([&](ZQPlayerFloatingMenuBoxInterface& menu) { menu.updateMenuItem(entry); });
}

void ZQPlayerOpenFileBox::onPlayerDidStopWithFail(bool) {
  if (openFileView_ && openFileView_->parent()) openFileView_->show();
  eachOf<ZQPlayerFloatingMenuBoxInterface>(
      [](ZQPlayerFloatingMenuBoxInterface& menu) { menu.removeMenuItem(kFileInfoMenuID); });
}

void ZQPlayerOpenFileBox::boxDidAppear() {
  // An empty window opens without the address field taking the keys (Space, the arrows).
  if (openResourceUrlTF_ && openResourceUrlTF_->hasFocus()) openResourceUrlTF_->clearFocus();
  if (openResourceUrlTF_) {
    QPalette palette = openResourceUrlTF_->palette();
    palette.setColor(QPalette::Text, QColor("#333333"));
    openResourceUrlTF_->setPalette(palette);
    openResourceUrlTF_->setStyleSheet("QLineEdit { background: transparent; border: none; color: #333333; }");
  }
}

std::string ZQPlayerOpenFileBox::videoSizeText() const {
  if (!videoHeader_) return "";
  return std::to_string(videoHeader_->width) + " x " + std::to_string(videoHeader_->height);
}

bool ZQPlayerOpenFileBox::isLocalOrTorrentURL(const std::optional<QUrl>& url) {
  if (!url) return false;
  if (url->isLocalFile()) return true;
  return url->toString().startsWith("torrent");
}
