// The header box: stay on top, private mode and the window title.
#include "Business/Player/Boxes/ControlHeader/ZQPlayerControlHeaderBox.h"

#include <QFileInfo>
#include <QUrl>
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListController.h"
#include "Business/Protocols/ZQPlayerBTBoxInterface.h"

#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerPlayListBoxInterface.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Application/FileNames.h"

ZQPlayerControlHeaderBox::ZQPlayerControlHeaderBox() = default;

ZQPlayerControlHeaderBox::~ZQPlayerControlHeaderBox() {
  if (headerView_) headerView_->delegate = nullptr;
  ZQLog::log(2, "Leak", " function check: deinit in " + ZQClassRegistry::qualifiedName(className()));
}

void ZQPlayerControlHeaderBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  ZQLog::log(2, "Leak", " function check: init(_:) in " + ZQClassRegistry::qualifiedName(className()));
}

void ZQPlayerControlHeaderBox::boxDidLoad() {
  setupHeaderView();
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerWindowEvent>();
  auto self = std::dynamic_pointer_cast<ZQPreferenceObserverProtocol>(shared_from_this());
  ZQPreference::addObserver(self, kStayOnTopKey);
  ZQPreference::addObserver(self, kEnableInPrivateKey);
  updatePrivateMode();
}

void ZQPlayerControlHeaderBox::setupHeaderView() {
  auto ui = UIManager();
  if (!ui || !ui->attachLayout || headerView_) return;
  headerView_ = new ZQPlayerControlHeaderView(ui->attachLayout);
  headerView_->delegate = this;
  ZQHostFollower::follow(headerView_, ui->attachLayout, [](const QRect& host) {
    return QRect(0, 0, host.width(), ZQPlayerControlHeaderView::kHeight);
  });
  headerView_->show();
  // While the pointer rests on the strip the controls stay up.
  QWidget* strip = headerView_;
  eachOf<ZQPlayerWakeUpBoxInterface>([strip](ZQPlayerWakeUpBoxInterface& wakeUp) { wakeUp.addKeepingWakeUpView(strip); });
}

QWidget* ZQPlayerControlHeaderBox::playerWindow() const {
  auto ui = UIManager();
  if (!ui || !ui->containerLayout) return nullptr;
  return ui->containerLayout->window();
}

void ZQPlayerControlHeaderBox::updateStayOnTop() {
  bool hidden = true;
  bool onTop = false;
  if (isLoadFile_) {
    hidden = false;
    for (const auto& window : allOf<ZQPlayerWindowInterface>()) hidden = hidden || window->isFullScreen();
    if (isUserSelectedStayOnTop_) {
      onTop = *isUserSelectedStayOnTop_;
    } else if (ZQPreference::defaults().boolForKey(kStayOnTopKey)) {
      // The preference means: on top while playing. With several facades the last decides.
      for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) onTop = facade->isPlaying();
    }
  }
  if (headerView_ && headerView_->stayTopButton()) {
    headerView_->stayTopButton()->setVisible(!hidden);
    headerView_->stayTopButton()->setState(onTop ? ZQButton::kStateOn : ZQButton::kStateOff);
  }
  for (const auto& window : allOf<ZQPlayerWindowInterface>()) window->setAlwaysOnTop(onTop);
}

void ZQPlayerControlHeaderBox::updatePrivateMode() {
  if (!headerView_ || !headerView_->inPrivateBtn()) return;
  const bool on = ZQPreference::defaults().boolForKey(kEnableInPrivateKey);
  headerView_->inPrivateBtn()->setState(on ? ZQButton::kStateOn : ZQButton::kStateOff);
}

std::string ZQPlayerControlHeaderBox::shortenedTitle(const std::string& name) {
  std::string result;
  std::size_t i = 0;
  while (i < name.size()) {
    if (result.size() > kTitleBytes) {
      result += "...";
      break;
    }
    // One UTF-8 character: its lead byte and the continuation bytes after it.
    std::size_t length = 1;
    while (i + length < name.size() && (static_cast<unsigned char>(name[i + length]) & 0xC0) == 0x80) ++length;
    result.append(name, i, length);
    i += length;
  }
  return result;
}

void ZQPlayerControlHeaderBox::updateTitle() {
  auto facade = firstOf<ZQPlayerControlBoxInterface>();
  if (!facade) return;
  const QUrl url = facade->currentURL();
  std::string name = QUrl::fromPercentEncoding(url.fileName(QUrl::FullyEncoded).toUtf8()).toStdString();
  // A torrent stream is named by its task's file, not by the number its address ends in.
  if (auto bt = firstOf<ZQPlayerBTBoxInterface>(); bt && bt->listController()) {
    if (const auto file = bt->listController()->fileName(url)) name = QFileInfo(QString::fromStdString(*file)).fileName().toStdString();
  }
  // A name the user's playlist gives the medium wins.
  if (!allOf<ZQPlayerPlayListBoxInterface>().empty()) {
    if (const auto& list = ZQPlayerPlayListManager::shared().defaultDataSource()) {
      for (const auto& item : list->innerList()) {
        if (item && item->fileURL() == url) {
          if (!item->fileName().empty()) name = item->fileName();
          break;
        }
      }
    }
  }
  if (QWidget* window = playerWindow())
    window->setWindowTitle(zq::platform::displayFileName(QString::fromStdString(shortenedTitle(name))));
}

void ZQPlayerControlHeaderBox::headerViewDidChangePrivateMode(bool on) {
  ZQPreference::setValue(zq::platform::DefaultsValue(on), kEnableInPrivateKey);
  if (headerView_ && headerView_->inPrivateBtn()) {
    headerView_->inPrivateBtn()->setState(on ? ZQButton::kStateOn : ZQButton::kStateOff);
  }
}

void ZQPlayerControlHeaderBox::headerViewDidChangeStayOnTop(bool on) {
  isUserSelectedStayOnTop_ = on;
  updateStayOnTop();
}

void ZQPlayerControlHeaderBox::onPlayerSourceWillChanged() {
  isLoadFile_ = true;
  updateStayOnTop();
  updateTitle();
}

void ZQPlayerControlHeaderBox::onPlayerPrepared() { updateStayOnTop(); }
void ZQPlayerControlHeaderBox::onPlayerPauseChangedWithPause(bool) { updateStayOnTop(); }

void ZQPlayerControlHeaderBox::onPlayerDidStopWithFail(bool) {
  if (QWidget* window = playerWindow()) window->setWindowTitle(QString());
  isLoadFile_ = false;
  updateStayOnTop();
}

void ZQPlayerControlHeaderBox::playerWindowDidEnterFullScreen() { updateStayOnTop(); }
void ZQPlayerControlHeaderBox::playerWindowDidExitFullScreen() { updateStayOnTop(); }

void ZQPlayerControlHeaderBox::valueDidChange(const zq::platform::DefaultsValue&, const std::string& key) {
  if (key == kStayOnTopKey) updateStayOnTop();
  else if (key == kEnableInPrivateKey) updatePrivateMode();
}
