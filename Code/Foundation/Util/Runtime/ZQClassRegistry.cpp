#include "Foundation/Util/Runtime/ZQClassRegistry.h"

#include <map>
#include <mutex>

#include "Platform/BundleInfo.h"

namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, ZQClassFactory> classes;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void ZQClassRegistry::registerClass(const std::string& qualifiedName, ZQClassFactory factory) {
  std::lock_guard<std::mutex> guard(registry().lock);
  registry().classes[qualifiedName] = std::move(factory);
}

std::optional<ZQClassFactory> ZQClassRegistry::lookup(const std::string& qualifiedName) {
  std::lock_guard<std::mutex> guard(registry().lock);
  auto it = registry().classes.find(qualifiedName);
  if (it == registry().classes.end()) return std::nullopt;
  return it->second;
}

std::string ZQClassRegistry::qualifiedName(const std::string& className) {
  return std::string(zq::platform::kExecutableName) + "." + className;
}

std::optional<ZQClassFactory> classFromName(const std::string& name) {
  return ZQClassRegistry::lookup(ZQClassRegistry::qualifiedName(name));
}
