#pragma once
// The torrent box of a player window: its entry for torrent files and magnet links (one download
// window per torrent, the wait for a magnet's metadata with its time-out), the hand-over of the
// torrent engine to the window's playback engine, the window's task list controller, the reaction
// to task list changes and the task list's playing marks. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/BT/ZQPlayerBTBufferingNotice.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTDownloadWindow.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListController.h"
#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Protocols/ZQPlayerAppEvent.h"
#include "Business/Protocols/ZQPlayerBTBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"

class ZQPlayerBTBox : public ZQPlayerBaseBox,
                      public ZQPlayerBTBoxInterface,
                      public ZQPlayerEngineBoxEvent,
                      public ZQPlayerAppEvent,
                      public ZQPlayerBTDownloadViewControllerDelegate {
 public:
  static constexpr const char* kSavePathKey = "btDownloadSavePathKey";
  static constexpr const char* kLogTag = "[BT]";

  std::string className() const override { return "ZQPlayerBTBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxLoadView() override;
  void boxDidLoad() override;
  void boxWillAppTerminate() override;

  // ZQPlayerBTBoxInterface
  bool isDownloadListEmpty() override;
  void open(const std::string& pathOrMagnet) override;
  void showMagnetDownloadWindow(const std::string& magnet,
                                std::function<void(const std::vector<std::int32_t>&)> completion) override;
  void downloadMagnet(const std::string& magnet) override;
  void showDownloadWindow(const ZQPlayerBTTaskItemPtr& task) override;
  std::shared_ptr<ZQPlayerBTTaskListController> listController() override { return listController_; }

  // ZQPlayerEngineBoxEvent
  void onPlayerSourceDidChanged() override;
  void onPlayerPrepared() override;
  void onPlayerDidStopWithFail(bool fail) override;
  // ZQPlayerAppEvent
  void windowDidReopen() override;
  // ZQPlayerBTDownloadViewControllerDelegate
  void onDownloadStart() override;

  // Run by the task list's change callback.
  void startStateTimer();
  void handQuilletToEngine(const std::shared_ptr<Corvex::AppleQuillet>& quillet);
  void startMagnetParse(const std::string& magnet, const std::optional<std::string>& savePath,
                        const std::vector<std::int32_t>& selectedIndexes);

  const std::map<std::string, std::shared_ptr<ZQPlayerBTDownloadWindowController>>& windowControllerMap() const {
    return windowControllerMap_;
  }

  // What shows the error alert (a localisation key) and the time-out question; tests put
  // recorders in their place.
  using AlertPresenter = std::function<void(const std::string& key)>;
  static AlertPresenter& alertPresenter();
  struct DialogTexts {
    std::string title, message, detail, cancel, confirm;  // localisation keys
  };
  using DialogPresenter = std::function<void(const DialogTexts&, std::function<void()> onCancel, std::function<void()> onConfirm)>;
  static DialogPresenter& dialogPresenter();

 private:
  std::shared_ptr<ZQPlayerBTDownloadWindowController> openDownloadWindow(const std::string& key, bool keep);
  void onMagnetParseSuccess(const std::shared_ptr<Corvex::BTTorrentInfo>& info, const std::string& magnet,
                            const std::string& savePath);
  static void showMagnetTimeoutDialog(const std::shared_ptr<ZQPlayerBTBox>& box, const std::string& btHash,
                                      const std::string& magnet, const std::string& savePath,
                                      const std::vector<std::int32_t>& selectedIndexes);
  void giveQuillet(const std::shared_ptr<Corvex::AppleQuillet>& quillet, const std::string& line);
  static std::optional<std::string> storedSavePath();

  std::shared_ptr<ZQPlayerBTTaskListController> listController_;
  std::map<std::string, std::shared_ptr<ZQPlayerBTDownloadWindowController>> windowControllerMap_;
  std::unique_ptr<ZQPlayerBTBufferingNotice> bufferingNotice_;
};
