#pragma once
// Shortcut records and their JSON list form: one item per player action with its default key
// combination and, once the user changed it, their own (empty: unbound).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Held modifiers first (59 control, 58 option, 56 shift, 55 command), then the key.
using ZQKeyCombination = std::vector<std::uint16_t>;

class ZQPreferenceShortcutItemModel {
 public:
  std::string name;  // the action's text key, "perference.shortcut.<action>"
  std::optional<std::string> localizedName;
  ZQKeyCombination defaultFlagKeyCode;
  std::optional<ZQKeyCombination> customFlagKeyCode;
  std::optional<bool> zhOnly;
  std::optional<bool> hasEdited;
  std::optional<bool> isEditing;
  std::optional<bool> isConflict;

  // The user's combination when there is one (an empty one included), else the default.
  const ZQKeyCombination& effectiveFlagKeyCode() const { return customFlagKeyCode ? *customFlagKeyCode : defaultFlagKeyCode; }
};

class ZQPreferenceShortcutModel {
 public:
  std::vector<std::shared_ptr<ZQPreferenceShortcutItemModel>> shortcut;

  // {"shortcut":[...]}; none when "shortcut", an item's "name" or "defaultFlagKeyCode" is
  // missing or any value has the wrong type.
  static std::shared_ptr<ZQPreferenceShortcutModel> decode(const std::string& jsonText);
  // The same form; absent optional members are left out, never written as null.
  std::string encode() const;
  // An independent copy, made through the list form.
  std::shared_ptr<ZQPreferenceShortcutModel> deepCopy() const;
};
