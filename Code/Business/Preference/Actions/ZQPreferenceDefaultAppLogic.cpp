// The set-as-default-player action.
#include "Business/Preference/Actions/ZQPreferenceDefaultAppLogic.h"

#include "Business/Preference/Actions/ZQPreferenceDefaultHandler.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Platform/Resources/LocalizedStrings.h"

ZQPreferenceDefaultAppLogic::ZQPreferenceDefaultAppLogic() {
  confirm = [](const std::string& title, const std::string& message, const std::function<void(bool)>& completion) {
    ZQAlert::confirm(QString::fromStdString(title), QString::fromStdString(message), completion);
  };
}

void ZQPreferenceDefaultAppLogic::valueDidChange(const zq::platform::DefaultsValue&, const std::string&) {
  // The keys are spelt this way in every string table.
  const std::string title =
      zq::platform::localizedString("perference.common.info.action.default.title", "设为默认播放器");
  const std::string message =
      zq::platform::localizedString("perference.common.info.action.default.message", "是否将本播放器设为视频文件的默认打开方式？");
  if (!confirm) return;
  confirm(title, message, [](bool confirmed) {
    if (confirmed) ZQPreferenceDefaultHandler::setAsDefaultApplication();
  });
}
