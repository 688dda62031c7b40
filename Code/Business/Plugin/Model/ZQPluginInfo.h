#pragma once
// The stored plug-in records: the installed list and the download mirrors. Each codec reads
// every field or fails; a stored value that does not read is kept aside, never written over.
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Util/UserDefaults/ZQJsonCoding.h"
#include "Platform/Defaults/UserDefaults.h"

enum class ZQPluginStatus { normal, disable };

struct ZQPluginInfo {
  std::string name;
  std::string desc;
  std::string version;
  std::string sourceUrl;
  std::string type;
  std::string downloadUrl;
  std::string saveUrl;
  ZQPluginStatus status = ZQPluginStatus::normal;

  bool operator==(const ZQPluginInfo&) const = default;
  ZQJson toJson() const;
  static std::optional<ZQPluginInfo> fromJson(const ZQJson& json);
};

struct ZQPluginDownloadAccelerateConfiguration {
  std::vector<std::string> raw;
  std::vector<std::string> zip;

  bool operator==(const ZQPluginDownloadAccelerateConfiguration&) const = default;
  ZQJson toJson() const;
  static std::optional<ZQPluginDownloadAccelerateConfiguration> fromJson(const ZQJson& json);
};

namespace ZQPluginStore {
inline constexpr const char* kInfoListKey = "kZQPluginInfoListCacheKey";
inline constexpr const char* kAccelerateKey = "kZQPluginDownloadAccelerateCacheKey";
// Where a stored value that did not read goes: the key, ".unreadable." and the time.
inline constexpr const char* kUnreadableInfix = ".unreadable.";

// The readable records of the stored list; any record or list that does not read sends the
// stored value aside under a key of its own first.
std::vector<ZQPluginInfo> loadInfoList(zq::platform::UserDefaults& store);
// False, with the stored value left as it was, when the list does not encode.
bool saveInfoList(const std::vector<ZQPluginInfo>& list, zq::platform::UserDefaults& store);

std::optional<ZQPluginDownloadAccelerateConfiguration> loadAccelerate(zq::platform::UserDefaults& store);
bool saveAccelerate(const ZQPluginDownloadAccelerateConfiguration& configuration, zq::platform::UserDefaults& store);
}  // namespace ZQPluginStore
