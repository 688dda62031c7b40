#pragma once
// The renderer box of a player window: the box of the oldest window runs the application's own
// renderer (other devices cast to it), shows its row in the tool menu, follows the renderer
// preferences and opens the renderer settings window. The renderer stays stopped while a
// renderer list is on screen or the window casts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/ToolItem/ZQPlayerToolItem.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"
#include "Business/Protocols/ZQPlayerDMSInterface.h"
#include "Business/Protocols/ZQPlayerToolBoxEvent.h"

class ZQWindowController;
class ZQPlayerDMRViewController;
#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRToolView.h"

class ZQPlayerDMRBox : public ZQPlayerBaseBox,
                       public ZQPlayerToolBoxEvent,
                       public ZQPlayerWindowEvent,
                       public ZQPlayerDMSEvent,
                       public ZQPreferenceObserverProtocol {
 public:
  static constexpr const char* kDmrKey = "dmrKey";
  static constexpr const char* kDlnaNameKey = "dlnaNameKey";
  static constexpr const char* kDividerKey = "dividerKey";
  static constexpr int64_t kToolItemPriority = 4;
  static constexpr const char* kNotificationNameBoxId = "kZQPlayerDMRBoxNotificationNameBoxId";
  static constexpr int kStopAfterListAppearMs = 500;

  ZQPlayerDMRBox();
  ~ZQPlayerDMRBox() override;
  std::string className() const override { return "ZQPlayerDMRBox"; }

  void init(const ZQPlayerBoxParameters& parameters) override;

  // --- ZQPlayerToolBoxEvent ---
  void onToolItemClickWithItem(const ZQPlayerToolItemRef& item) override;
  void onToolAddView() override;
  // --- ZQPlayerWindowEvent ---
  void playerWindowWiilClose() override;
  // --- ZQPlayerDMSEvent ---
  void onActDMRUUIDChange(const std::string& uuid) override;
  // --- ZQPreferenceObserverProtocol ---
  void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) override;

  // The notifications of the renderer list and of a closing renderer box.
  void onDMSAppear();
  void onDMSDisappear();
  void onShowDMRBoxClose();

  void showDMRWindow();

  bool isShowDMR() const { return isShowDMR_; }
  ZQPlayerDMRToolView* dlnaToolView() const { return dlnaToolView_; }
  const std::shared_ptr<ZQWindowController>& controller() const { return controller_; }
  const std::shared_ptr<ZQPlayerDMRViewController>& viewController() const { return viewController_; }

  // The renderer name: the stored "dlnaNameKey" text, even an empty one, else the application's name.
  static std::string rendererName();
  // The window ids of the live renderer boxes, oldest first.
  static const std::vector<std::optional<std::string>>& dmrBoxIds();

 private:
  void addToolItems();
  void startRenderer();
  void stopRenderer();
  bool windowCasts() const;
  void syncSwitches(bool on);

  std::shared_ptr<ZQWindowController> controller_;
  std::shared_ptr<ZQPlayerDMRViewController> viewController_;
  QPointer<ZQPlayerDMRToolView> dlnaToolView_;
  bool isShowDMR_ = false;
  std::vector<int> notificationTokens_;
};
