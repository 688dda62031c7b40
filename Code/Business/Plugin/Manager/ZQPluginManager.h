#pragma once
// The one application-side plug-in manager: the stored plug-in list and the engine hand-over to
// the plug-in host. Made on first use; it downloads nothing and runs no plug-in code.
#include <memory>
#include <optional>
#include <vector>

#include "Business/Plugin/Model/ZQPluginInfo.h"
#include "Corvex/AppleTamsel.h"

class ZQPluginManagerDelegate {
 public:
  virtual ~ZQPluginManagerDelegate() = default;
};

class ZQPluginManager {
 public:
  // Reads the stored list from the standard defaults store at first use.
  static ZQPluginManager& shared();
  explicit ZQPluginManager(zq::platform::UserDefaults& store);

  // The plug-in host object; plug-ins drive the engine last given to its setCorvex.
  const std::shared_ptr<Corvex::AppleTamsel>& sdkManager() const { return sdkManager_; }

  const std::vector<ZQPluginInfo>& pluginInfos() const { return pluginInfos_; }
  const std::optional<ZQPluginDownloadAccelerateConfiguration>& accelerateConfiguration() const {
    return accelerateConfiguration_;
  }

  void setDelegate(const std::weak_ptr<ZQPluginManagerDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<ZQPluginManagerDelegate> delegate() const { return delegate_.lock(); }

 private:
  std::shared_ptr<Corvex::AppleTamsel> sdkManager_ = std::make_shared<Corvex::AppleTamsel>();
  std::vector<ZQPluginInfo> pluginInfos_;
  std::optional<ZQPluginDownloadAccelerateConfiguration> accelerateConfiguration_;
  std::weak_ptr<ZQPluginManagerDelegate> delegate_;
};
