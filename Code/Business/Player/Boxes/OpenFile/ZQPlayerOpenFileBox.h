#pragma once
// The open-file box of a player window: everything opened in the window (the file panel, the
// Open menu, the command line, a drop, the address field) passes through it. It lists folders
// and the folder of a single chosen medium off the main thread, sorts out media, subtitles and
// torrents, then plays one medium, hands several to the playlist, loads or announces subtitles,
// opens torrents, and reports when nothing usable was found. It also owns the open surface of
// an empty window with its address field.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/UIManager/ZQPlayerFilpLayoutViewDelegate.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Protocols/ZQPlayerBTBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerOpenFileBoxInterface.h"
#include "Business/Protocols/ZQSystemNotificationEvent.h"
#include "Business/Services/FileInfo/ZQFileInfoModel.h"
#include "Corvex/CXTypes.h"

#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Menu/ZQMenuItemInfo.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/TextField/ZQTextField.h"

class QMimeData;

class ZQPlayerOpenFileBox : public ZQPlayerBaseBox,
                            public ZQPlayerOpenFileBoxInterface,
                            public ZQPlayerFilpLayoutViewDelegate,
                            public ZQPlayerEngineBoxEvent,
                            public ZQPlayerWindowEvent,
                            public ZQPlayerBTBoxEvent,
                            public ZQSystemNotificationEvent {
 public:
  static constexpr qint64 kProgressTag = 3000000111;
  static constexpr double kProgressSize = 32;
  static constexpr int kMaxFolderFiles = 150;
  static constexpr std::size_t kMaxTorrentFiles = 10;
  static constexpr int kSubtitleDelayMs = 1000;
  static constexpr const char* kEnableInPrivateKey = "enableInPrivateKey";

  ZQPlayerOpenFileBox();
  ~ZQPlayerOpenFileBox() override;
  std::string className() const override { return "ZQPlayerOpenFileBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxLoadView() override;
  void boxDidAppear() override;

  static constexpr const char* kOpenFileMenuID = "openfile";
  static constexpr const char* kFileInfoMenuID = "fileinfo";
  static constexpr int kOpenFileMenuPriority = 1000;
  static constexpr int kFileInfoMenuPriority = 1001;
  // The context-menu entries of the box.
  ZQMenuItemInfo openFileMenuItem();
  ZQMenuItemInfo fileInfoMenuItem();
  // The file-information entry was chosen: the media-information window for what plays now.
  void fileInfoDidClicked();
  static constexpr const char* kOpenFileNotificationIdentifier = "kOpenFileNotificationIdentifier";
  // The location row was clicked: the path goes to the clipboard, a notification says so, and
  // its click opens the file's folder.
  void locationClicked(const ZQFileInfoModelPtr& row);
  const std::optional<QUrl>& currentDirUrl() const { return currentDirUrl_; }
  // ZQSystemNotificationEvent
  void onNotificationClick(const ZQUserNotification& notification) override;

  // ZQPlayerOpenFileBoxInterface
  void showOpenPanel() override;
  void openFiles(const std::vector<std::string>& files) override;
  void openFile(const std::string& fileName) override;
  bool isDirectory(const std::string& path) override;

  // ZQPlayerFilpLayoutViewDelegate: local files and network addresses only.
  int draggingEntered(const QMimeData& data) override;
  bool performDragOperation(const QMimeData& data) override;
  bool handleDrop(const QMimeData& data);
  // The paths and addresses of a drop that the window takes; the rest is left out.
  static std::vector<std::string> droppedPaths(const QMimeData& data);

  // ZQPlayerEngineBoxEvent
  void onPlayerSourceWillChanged() override;
  void onVideoHeaderDidOccured(const Corvex::CXVideoHeader& header) override;
  void onPlayerPrepared() override;
  void onPlayerDidStopWithFail(bool fail) override;
  // ZQPlayerWindowEvent
  void playerWindowSwitchMiniMode(bool isMiniMode) override;
  // ZQPlayerBTBoxEvent
  void onMagnetParseStart() override;
  void onMagnetParseEnd() override;

  // --- The pipeline, as pure steps ---
  struct Resolved {
    std::vector<std::string> paths;
    bool singleMedium = false;
  };
  // The listing of what was opened: folders (one level for a single chosen medium's folder),
  // Blu-ray streams collapsed to their disc folder, ".ts" segments dropped beside a playlist.
  static Resolved resolvePaths(const std::vector<std::string>& paths);
  struct Classified {
    std::vector<std::string> media;
    std::vector<std::string> subtitles;
    std::vector<std::string> torrents;
  };
  static Classified classifyPaths(const std::vector<std::string>& paths);
  // Of a long list of plain media files, the one the playlist will put first, found from the names
  // alone and only that one asked of the disk; none when the list is of another kind.
  static std::optional<std::string> leadingMedium(const std::vector<std::string>& paths);

  // The error alert; replaceable so that a test can read it instead of a modal window.
  static std::function<void(const QString& message)>& alertPresenter();
  // The alert through the presenter when a test set one, else one that belongs to the window.
  void presentAlert(const QString& message);
  // One alert for each named file that is not on disk.
  void presentMissing(const std::vector<std::string>& paths);

  // --- The open surface ---
  QWidget* openFileView();
  // Puts the surface into the layer (the window's controls layer) with its layout.
  void attachSurface(QWidget* layer);
  ZQTextField* openResourceUrlTF() const { return openResourceUrlTF_; }
  ZQButton* clickPlayBtn() const { return clickPlayBtn_; }
  ZQLabel* clickPlayText() const { return clickPlayText_; }
  bool lastClickedMagnet() const { return lastClickedMagnet_; }
  std::optional<Corvex::CXVideoHeader> videoHeader() const { return videoHeader_; }
  // "<width> x <height>" of the last video header; "" before any.
  std::string videoSizeText() const;
  static bool isLocalOrTorrentURL(const std::optional<QUrl>& url);
  // What the address field's text plays: a local path becomes a file address, anything else
  // must be a complete address with a scheme; none for text that names nothing to play.
  static std::optional<std::string> playableAddress(const QString& text);
  // The address field was edited / the play button beside it (or Return in it) was pressed.
  void controlTextDidChange();
  void openRemoteUrl();
  void updateParsingDots();

 private:
  void mainStage(const std::shared_ptr<bool>& handled, const Classified& lists,
                 const std::vector<std::string>& opened, qint64 t0, qint64 t1, qint64 t2);
  void playlistStep(const std::vector<std::string>& media, const std::vector<std::string>& opened);
  // Lists and plays the leading medium while the rest of its list is still being resolved.
  void startLeading(const std::string& path);
  bool subtitleStep(const std::vector<std::string>& subtitles, std::size_t mediaCount);
  void forceOpenSubtitles(const std::vector<std::string>& subtitles);
  bool engineIsRunning() const;
  void buildSurface();
  void layoutSurface();

  std::optional<Corvex::CXVideoHeader> videoHeader_;
  std::optional<QUrl> currentDirUrl_;
  QPointer<QTimer> timer_;
  bool lastClickedMagnet_ = false;
  // The medium started ahead of its list, and whether that start added its entry.
  struct Leading {
    QUrl url;
    bool added = false;
  };
  std::optional<Leading> leading_;
  QPointer<QWidget> openFileView_;
  QPointer<QPushButton> openFileButton_;
  QPointer<QLabel> topImage_;
  QPointer<ZQTextField> openResourceUrlTF_;
  QPointer<ZQButton> openResourceTFBg_;
  QPointer<ZQButton> clickPlayBtn_;
  QPointer<ZQLabel> clickPlayText_;
};
