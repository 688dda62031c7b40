// A medium that failed: the alert that names it and says why, and the move to the next entry.
#include <sys/stat.h>

#include <fstream>

#include <QFileInfo>
#include <QTimer>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListController.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/PlayList/ZQPlayerPlayListBox.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/RecentDocuments/ZQRecentDocuments.h"
#include "Platform/Application/FileNames.h"

namespace {

QString text(const char* key) { return ZQUIKitStyle::localized(key, key); }

// The first bytes of the media containers the player reads.
bool looksLikeMedia(const QByteArray& head) {
  auto at = [&](int offset, const char* magic, int length) {
    return head.size() >= offset + length && head.mid(offset, length) == QByteArray(magic, length);
  };
  const auto byte = [&](int i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0u; };
  return at(4, "ftyp", 4) || at(4, "moov", 4) || at(4, "mdat", 4) || at(4, "free", 4) || at(4, "wide", 4) ||
         at(0, "\x1A\x45\xDF\xA3", 4) ||                   // Matroska, WebM
         at(0, "RIFF", 4) || at(0, "OggS", 4) || at(0, "fLaC", 4) || at(0, "FLV", 3) || at(0, "ID3", 3) ||
         at(0, "\x30\x26\xB2\x75", 4) ||                   // ASF, WMV, WMA
         at(0, ".RMF", 4) || at(0, "MAC ", 4) || at(0, "MThd", 4) || at(0, "#EXTM3U", 7) ||
         at(0, "\x00\x00\x01\xBA", 4) || at(0, "\x00\x00\x01\xB3", 4) ||  // MPEG programme, video
         byte(0) == 0x47 || (head.size() > 4 && byte(4) == 0x47) ||        // MPEG transport (also 192-byte)
         (byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0) ||                  // MPEG audio, ADTS
         (byte(0) == 0x0B && byte(1) == 0x77);                              // AC-3
}

}  // namespace

QString ZQPlayerPlayListBox::failureReason(const QUrl& url) {
  // A torrent stream waits for its pieces and gives up only when no peer sends any; its task stays.
  if (url.scheme() == "torrent") return text("boxes.bt.play.nopeer");
  if (!url.isLocalFile()) return text("boxes.playlist.failed.stream");
  // Asked by the bytes of the name: Qt's own checks would not find a name that is not UTF-8.
  const QByteArray native = zq::platform::fileNameToBytes(url.toLocalFile());
  struct stat st {};
  if (::stat(native.constData(), &st) != 0) return text("boxes.playlist.failed.notfound");
  // A FIFO, socket or device is never opened here: its open would wait for a writer on the main thread.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return text("boxes.playlist.failed.notfile");
  std::ifstream file(native.constData(), std::ios::binary);
  if (!S_ISREG(st.st_mode) || !file) return text("boxes.playlist.failed.unreadable");
  char bytes[16];
  file.read(bytes, sizeof bytes);
  const QByteArray head(bytes, static_cast<int>(file.gcount()));
  if (head.isEmpty() || !looksLikeMedia(head)) return text("boxes.playlist.failed.notmedia");
  return text("boxes.playlist.failed.damaged");
}

QString ZQPlayerPlayListBox::failureMessage(const QUrl& url) {
  QString name =
      url.isLocalFile() ? zq::platform::displayFileName(QFileInfo(url.toLocalFile()).fileName()) : url.toDisplayString();
  if (const auto file = ZQPlayerBTTaskListController::torrentFileName(url))
    name = QFileInfo(QString::fromStdString(*file)).fileName();
  if (name.isEmpty()) return text("boxes.playlist.failed");
  return text("boxes.playlist.failed.named").arg(name, failureReason(url));
}

void ZQPlayerPlayListBox::mediumDidFail(const QUrl& given) {
  // The engine may name a local file by its bare path: the list names it by its file address.
  const QUrl url = given.scheme().isEmpty() && given.path().startsWith('/') ? QUrl::fromLocalFile(given.path()) : given;
  const QString message = failureMessage(url);
  ZQLog::log(2, TAG(), "medium failed: " + message.toStdString());
  // Open Recent offers only what played: a source that fails is not offered again.
  ZQRecentDocuments::removeRecentDocumentURL(url);
  if (alertPresenter()) {
    alertPresenter()(message);
  } else {
    // One alert per window: a newer failure replaces the older one.
    if (failureAlert_) failureAlert_->close();
    QWidget* window = nullptr;
    if (auto ui = UIManager(); ui && ui->containerLayout) window = ui->containerLayout->window();
    failureAlert_ = ZQAlert::showForWindow(window, std::nullopt, message, ZQAlertStyle::critical);
  }
  failureAlertClosesOnNextStart_ = currentStartedByAdvance_;

  if (url.isEmpty() || ZQPlayerPlayListItem::isPlaceholderURL(url)) return;
  failedInChain_.insert(url);
  // Next and the advance go on from the failed entry, never back to it.
  ZQPlayerPlayListItemRef failed = ZQPlayerPlayListItemList::find(makePicker()->currentPlayList(), url);
  if (!failed) {
    if (const auto& list = ZQPlayerPlayListManager::shared().defaultDataSource()) {
      failed = ZQPlayerPlayListItemList::find(list->itemList(), url);
    }
  }
  if (failed) lastPlayItem_ = failed;
  ZQLog::log(2, TAG(), std::string("failed entry ") + (failed ? "found" : "not in the list") + ": " +
                           url.toString().toStdString());
  // After the stop that is running now has finished.
  std::weak_ptr<ZQPlayerBaseBox> weakSelf = weak_from_this();
  QTimer::singleShot(0, [weakSelf] {
    if (auto self = std::static_pointer_cast<ZQPlayerPlayListBox>(weakSelf.lock())) self->advanceAfterFailure();
  });
}

void ZQPlayerPlayListBox::advanceAfterFailure() {
  if (!boxManager()) return;
  auto nextFrom = [this](const std::shared_ptr<ZQPlayerPlayListPlayItemPicker>& picker) -> ZQPlayerPlayListItemRef {
    switch (picker->currentPlayMode()) {
      case ZQPlayMode::singleOnce:
        return nullptr;
      case ZQPlayMode::singleRepeat:
        // Repeating a medium that cannot play would fail for ever: the list goes on instead.
        return picker->nextItem(false);
      default:
        return picker->nextItem(true);
    }
  };
  auto picker = makePicker();
  ZQPlayerPlayListItemRef next = nextFrom(picker);
  if (!next && picker->currentPlayMode() != ZQPlayMode::singleOnce) {
    // The shown list may not hold the entries just added yet; the default list does.
    if (auto list = ZQPlayerPlayListManager::shared().defaultDataSource(); list && list != currentDataSource_) {
      picker->dataSource = list;
      next = nextFrom(picker);
    }
  }
  if (!next || failedInChain_.count(next->fileURL())) {
    ZQLog::log(2, TAG(), std::string("no advance after the failure: ") + (next ? "the next entry failed too" : "no next entry"));
    return;
  }
  pendingAdvance_ = true;
  playEntry(next);
}
