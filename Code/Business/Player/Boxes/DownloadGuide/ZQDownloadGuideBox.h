#pragma once
// The recommendation box of a player window: it watches the stored recommendation
// configuration and, when a new one arrives, shows its dialog once per tag, for the life of the
// user's settings. The confirm button opens the recommendation's web page.
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"
#include "Business/Protocols/ZQDownloadGuideInterface.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

class QLabel;
class QPushButton;

class ZQDownloadGuideBox : public ZQPlayerBaseBox,
                           public ZQDownloadGuideInterface,
                           public ZQPreferenceObserverProtocol {
 public:
  static constexpr const char* kAlertConfigKey = "kAlertConfigKey";
  // Shown flags live under this prefix and the tag, so no tag can name another setting.
  static constexpr const char* kShownFlagPrefix = "kZQDownloadGuideShown.";

  std::string className() const override { return "ZQDownloadGuideBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  // ZQPreferenceObserverProtocol: vetoes an unchanged text, shows a new one first.
  std::optional<bool> valueShouldChanged(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) override;
  // ZQDownloadGuideInterface
  void handleAlertConfig(const std::string& text) override;
  void showGuide(const std::string& title, const std::string& text, const std::string& url, const std::string& confirm);

  static std::string shownFlagKey(const std::string& tag) { return kShownFlagPrefix + tag; }
  const std::shared_ptr<ZQWindowController>& windowController() const { return windowController_; }

 private:
  std::shared_ptr<ZQWindowController> windowController_;
};

class ZQDownloadGuideView : public QWidget {
 public:
  ZQDownloadGuideView(const std::string& title, const std::string& text, const std::string& url, const std::string& confirm);
  void onClick();
  void onCancelClick();

  const std::string _title, _text, _url, _confirm;
  QLabel* content = nullptr;
  QLabel* title = nullptr;
  QLabel* image = nullptr;
  QPushButton* button = nullptr;
  QPushButton* cancel = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override;
};

class ZQDownloadGuideWindowController : public ZQWindowController {
 public:
  static constexpr const char* kSceneIdentifier = "ZQDownloadGuideWindowController";
  static void registerScene();
  std::string className() const override { return "ZQDownloadGuideWindowController"; }
  void windowDidLoad() override;
};

class ZQDownloadGuideViewController : public ZQViewController {
 public:
  std::string className() const override { return "ZQDownloadGuideViewController"; }
  QWidget* guideView = nullptr;
};
