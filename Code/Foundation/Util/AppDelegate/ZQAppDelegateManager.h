#pragma once
// The registry of app-delegate modules: created once, in list order, kept for the process's life.
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Util/AppDelegate/AppDelegateProtocol.h"

class ZQAppDelegateManager {
 public:
  static ZQAppDelegateManager& shared();

  // Creates each named class that exists and conforms, in order; others are skipped silently.
  void registerClassNames(const std::vector<std::string>& classNames);
  const std::vector<std::shared_ptr<AppDelegateProtocol>>& delegateArray() const { return delegateArray_; }

 private:
  std::vector<std::shared_ptr<AppDelegateProtocol>> delegateArray_;
};
