// The base box: parameters, the layer stack found through the window controller, the tag.
#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"
#include "Foundation/Util/Log/ZQLog.h"

ZQPlayerBaseBox::~ZQPlayerBaseBox() {
  if (!typeName_.empty()) ZQLog::log(2, "Leak", "function check: deinit in " + typeName_);
}

void ZQPlayerBaseBox::init(const ZQPlayerBoxParameters& parameters) {
  id_.reset();
  TAG_.reset();
  boxManager_.reset();
  UIManager_.reset();
  typeName_ = className();

  if (auto found = parameters.find("id"); found != parameters.end()) {
    if (const auto* text = std::any_cast<std::string>(&found->second)) id_ = *text;
  }
  if (auto found = parameters.find("boxManager"); found != parameters.end()) {
    if (const auto* manager = std::any_cast<std::shared_ptr<ZQPlayerBoxManager>>(&found->second)) {
      boxManager_ = *manager;
    }
  }
  if (auto manager = boxManager_.lock()) {
    // The window controller registered itself before the manager was made.
    if (auto window = ZQDelegateManager::first<ZQPlayerWindowInterface>(manager->id())) UIManager_ = window->UIManager();
  }
  ZQLog::log(2, "Leak", "function check: init(_:) in " + typeName_);
}

bool ZQPlayerBaseBox::windowBusId(std::optional<std::string>* id) const {
  auto manager = boxManager();
  if (!manager) return false;
  *id = manager->id();
  return true;
}

const std::string& ZQPlayerBaseBox::TAG() const {
  if (!TAG_) TAG_ = tagFromClassName(ZQClassRegistry::qualifiedName(className()));
  return *TAG_;
}

std::string ZQPlayerBaseBox::tagFromClassName(const std::string& className) {
  std::string last = className.substr(className.rfind('.') == std::string::npos ? 0 : className.rfind('.') + 1);
  static const std::string kPrefix = "ZQPlayer";
  for (auto at = last.find(kPrefix); at != std::string::npos; at = last.find(kPrefix)) last.erase(at, kPrefix.size());
  return last;
}
