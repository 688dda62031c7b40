#pragma once
// What the preference window's views share: texts by the description's keys, the look of its
// black labels, its images, and the small listener through which a view hears one key.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QColor>
#include <QImage>
#include <QString>

#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"

class ZQLabel;

namespace ZQPreferenceViewSupport {

// The localised text of a key of the page description; the key itself when no table has it,
// the empty text for no key.
QString localized(const std::optional<std::string>& key);
// A label in the window's style: black text in the system font of the given size.
ZQLabel* makeLabel(double fontSize = 13);
// "#AARRGGBB" / "#RRGGBB"; none for an unreadable or absent text.
std::optional<QColor> color(const std::optional<std::string>& hex);
// An image of the resource folder by name ("Images/<name>.svg", else ".png"), drawn at the
// given size in device pixels for SVG; null when there is none.
QImage image(const std::string& name, const QSize& size = QSize(32, 32));

}  // namespace ZQPreferenceViewSupport

// A preference observer that hands each change of its key to a function. A view owns one and
// resets it first thing in its destructor, so no news reaches a half-destroyed view.
class ZQPreferenceKeyListener : public ZQPreferenceObserverProtocol {
 public:
  using Block = std::function<void(const zq::platform::DefaultsValue& value, const std::string& key)>;
  explicit ZQPreferenceKeyListener(Block block) : block_(std::move(block)) {}

  // Registers a new listener for the key with the preference store.
  static std::shared_ptr<ZQPreferenceKeyListener> observe(const std::string& key, Block block);

  void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& key) override {
    if (block_) block_(value, key);
  }

 private:
  Block block_;
};
