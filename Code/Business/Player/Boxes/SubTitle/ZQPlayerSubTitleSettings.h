#pragma once
// The subtitle style of every player window: nine values kept in the stored defaults, cached
// here, sent one field at a time to the window's engine, and announced to the panel once a
// burst of changes has settled. It follows changes of the stored keys made anywhere.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"
#include "Foundation/Util/Timing/Debouncer.h"
#include "Platform/Defaults/UserDefaults.h"

namespace Corvex {
class CXSubtitleProperty;
}
class ZQPlayerBoxManager;

class ZQPlayerSubTitleSettings : public ZQPreferenceObserverProtocol,
                                 public std::enable_shared_from_this<ZQPlayerSubTitleSettings> {
 public:
  static constexpr int64_t kUpdateUIInterval = 100;

  // Registers the elegant preset as the defaults and observes the nine keys.
  static std::shared_ptr<ZQPlayerSubTitleSettings> create(const std::shared_ptr<ZQPlayerBoxManager>& boxManager);
  ~ZQPlayerSubTitleSettings() override;

  std::function<void()> updateUIBlock;
  Debouncer updateUIDebouncer;

  // Each value reads from the cache, else from the stored defaults (then cached).
  int64_t fontAlign();
  std::string fontName();
  int64_t fontSize();
  bool fontBold();
  bool fontItalic();
  std::string fontColor();
  bool fontOutLine();
  std::string outlineColor();
  double fontShadow();

  // Each setter caches, schedules the panel's refresh, sends the one field to the engine and
  // stores the value.
  void setFontAlign(int64_t value);
  void setFontName(const std::string& value);
  void setFontSize(int64_t value);
  void setFontBold(bool value);
  void setFontItalic(bool value);
  void setFontColor(const std::string& value);
  void setFontOutLine(bool value);
  void setOutlineColor(const std::string& value);
  void setFontShadow(double value);

  // Runs the nine setters in order with the current values.
  void reapplyAll();

  // ZQPreferenceObserverProtocol: a stored key changed; its setter runs with the stored value.
  void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) override;

 private:
  explicit ZQPlayerSubTitleSettings(const std::shared_ptr<ZQPlayerBoxManager>& boxManager);
  void scheduleUpdateUI();
  void send(const Corvex::CXSubtitleProperty& property, uint32_t mask);
  // Stores the value now, or with the batch of reapplyAll when one is being gathered.
  void storeValue(const zq::platform::DefaultsValue& value, const std::string& key);

  std::weak_ptr<ZQPlayerBoxManager> boxManager_;
  std::optional<int64_t> fontAlign_;
  std::optional<std::string> fontName_;
  std::optional<int64_t> fontSize_;
  std::optional<bool> fontBold_;
  std::optional<bool> fontItalic_;
  std::optional<std::string> fontColor_;
  std::optional<bool> fontOutLine_;
  std::optional<std::string> outlineColor_;
  std::optional<double> fontShadow_;
  std::optional<std::vector<std::pair<std::string, zq::platform::DefaultsValue>>> pendingWrites_;
};
