#pragma once
// The subtitles of one player window as the user meets them: the loader of its subtitle sources,
// the "subtitle" entry of the context menu, the subtitle tab of the media-settings panel, and
// the keys A (online search), E, Q (delay later, earlier by 500 ms) and W (delay reset).
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/SubTitle/View/ZQPlayerSubTitleMediaSettingView.h"
#include "Business/Player/Boxes/SubTitle/View/ZQPlayerSubTitleMediaSettingViewDelegate.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubtitleLoader.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerSubTitleBoxInterface.h"
#include "Foundation/UIKit/Menu/ZQMenuItemInfo.h"

// The business object of each entry of the track submenu.
struct ZQPlayerSubTitleInfo {
  std::optional<std::string> title;
  bool isSecond = false;
  int32_t trackIndex = -1;
};

class ZQPlayerSubTitleBox : public ZQPlayerBaseBox,
                            public ZQPlayerSubTitleBoxInterface,
                            public ZQPlayerEngineBoxEvent,
                            public ZQPlayerHardwareEvent,
                            public ZQPlayerEngineBoxInterface::SubtitleBox,
                            public ZQPlayerSubTitleMediaSettingViewDelegate,
                            public ZQPlayerSubtitleLoaderDelegate {
 public:
  static constexpr const char* kMenuID = "subtitle";
  static constexpr int64_t kMenuPriority = 6000;
  static constexpr int kTabPriority = 2;
  static constexpr int32_t kDelayStep = 500;
  static constexpr uint16_t kKeyA = 0;
  static constexpr uint16_t kKeyE = 14;
  static constexpr uint16_t kKeyW = 13;
  static constexpr uint16_t kKeyQ = 12;

  ZQPlayerSubTitleBox();
  ~ZQPlayerSubTitleBox() override;
  std::string className() const override { return "ZQPlayerSubTitleBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  ZQPlayerSubtitleLoader& subtitleLoader() { return loader_; }
  ZQPlayerSubTitleMediaSettingView* mediaSettingView() const { return mediaSettingView_; }

  // ZQPlayerEngineBoxInterface::SubtitleBox
  ZQPlayerEngineBoxInterface::SubtitleLoader& loader() override { return loader_; }
  std::optional<int32_t> panelDelayValue() const override;
  void reloadSubtitleList(const std::vector<std::string>& titles, int32_t first, int32_t second) override;
  void updateSubtitleMenu(const std::vector<std::string>& titles, int32_t first, int32_t second) override;
  void updateSubtitlePanel(bool rebuild) override;

  // The "subtitle" entry for the list with the first index selected.
  ZQMenuItemInfo makeSubtitleMenu(const std::vector<std::string>& titles, int32_t first);
  std::vector<ZQMenuItemInfo> makeSelectMenu(const std::vector<std::string>& titles, bool second, int32_t selected);

  void selectSubtitle(int32_t index, bool second);
  void delayForward();
  void delayBackward();
  void resetDelay();
  void resetSubtitles(bool panelMayWait = false);
  bool handleShortcut(const KeyCodes& keyCodes);
  bool panelIsAsBuilt() const;

  // ZQPlayerSubTitleBoxInterface
  void forceOpenSubtitle(const std::vector<std::string>& paths) override;

  // ZQPlayerEngineBoxEvent
  void onPlayerSourceWillChanged() override;
  void onPlayerSourceDidChanged() override;
  void onPlayerPrepared() override;
  void onPlayerDidStopWithFail(bool fail) override;
  void onPlayerSubtitleDownloadFinishedWithFiles(const std::vector<std::string>& files) override;
  void onPlayerSubtitleLoadFinishedWithSuccess(bool success, const std::string& path, const std::string& title) override;

  // ZQPlayerHardwareEvent
  bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) override;

  // ZQPlayerSubTitleMediaSettingViewDelegate
  void searchSubtitles() override;
  void openSubtitle(const std::string& path) override;
  void setSubtitleDelay(int32_t ms) override;
  void selectSubtitle(const std::string& title) override;

  // ZQPlayerSubtitleLoaderDelegate
  void onSubtitleLoaded() override;

 private:
  void removeMenu();
  void showDelayNotice();
  void stepDelay(int32_t by);

  ZQPlayerSubtitleLoader loader_;
  QPointer<ZQPlayerSubTitleMediaSettingView> mediaSettingView_;
  // A stop asked for the first tab; it is made on the next turn or by the play that follows.
  bool panelPending_ = false;
};
