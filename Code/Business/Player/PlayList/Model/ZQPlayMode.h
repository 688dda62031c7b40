#pragma once
// The five play modes, the record that describes one for the menu, and the process-wide
// selection shared by every player window and kept in the user defaults.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Util/UserDefaults/ZQJsonCoding.h"
#include "Platform/Defaults/UserDefaults.h"

// Stored and compared by its integer value.
enum class ZQPlayMode : int {
  singleOnce = 0,
  singleRepeat = 1,
  listOrder = 2,
  listRepeat = 3,
  listRandom = 4,
};

// The mode of an integer value; none outside 0-4.
std::optional<ZQPlayMode> ZQPlayModeFromValue(long long value);
inline int ZQPlayModeValue(ZQPlayMode mode) { return static_cast<int>(mode); }
// Localisation key of the mode's menu name, e.g. "boxes.playmode.single".
std::string ZQPlayModeLocalizationKey(ZQPlayMode mode);
// Image-resource name of the mode's icon, e.g. "single_once".
std::string ZQPlayModeImageName(ZQPlayMode mode);

// One mode for the menu: the name is localised when the record is made.
class ZQPlayerPlayModeInfo {
 public:
  ZQPlayerPlayModeInfo(ZQPlayMode mode, std::string name, std::string icon)
      : mode(mode), name(std::move(name)), icon(std::move(icon)) {}

  ZQPlayMode mode;
  std::string name;
  std::string icon;

  // {"mode": <int>, "name": <text>, "icon": <text>}
  ZQJson toJson() const;
  // None when a key is missing, a value has the wrong type or the mode is outside 0-4.
  static std::shared_ptr<ZQPlayerPlayModeInfo> fromJson(const ZQJson& json);
  // The stored form as bytes, and back; none when it does not encode or decode.
  std::optional<zq::platform::DefaultsBytes> encoded() const;
  static std::shared_ptr<ZQPlayerPlayModeInfo> decode(const zq::platform::DefaultsBytes& bytes);
};

using ZQPlayerPlayModeInfoRef = std::shared_ptr<ZQPlayerPlayModeInfo>;

// Main thread only. The shared instance reads and writes the standard defaults.
class ZQPlayerPlayModeManager {
 public:
  static constexpr const char* kCacheKey = "kZQPlayerModeCacheKey";

  // Made on first use.
  static ZQPlayerPlayModeManager& shared();
  // Drops the shared instance so that the next shared() reads the defaults again (tests).
  static void resetShared();

  // A manager over the given store: builds the menu records and restores the selection.
  explicit ZQPlayerPlayModeManager(zq::platform::UserDefaults& store);

  // The five modes in menu order: singleOnce, listOrder, listRepeat, singleRepeat, listRandom.
  const std::vector<ZQPlayerPlayModeInfoRef>& modes() const { return modes_; }
  // The selected mode; never empty after creation.
  ZQPlayerPlayModeInfoRef selectMode() const { return selectMode_; }
  // The mode of the selection (singleOnce if it were ever empty).
  ZQPlayMode selectedPlayMode() const { return selectMode_ ? selectMode_->mode : ZQPlayMode::singleOnce; }

  // Selects the first record of modes() with the mode and stores it; nothing for an unlisted mode.
  void select(ZQPlayMode mode);

 private:
  zq::platform::UserDefaults& store_;
  std::vector<ZQPlayerPlayModeInfoRef> modes_;
  ZQPlayerPlayModeInfoRef selectMode_;
};
