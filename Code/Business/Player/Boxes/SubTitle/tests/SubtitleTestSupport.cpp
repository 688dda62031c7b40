#include "SubtitleTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"
#include "Platform/Resources/LocalizedStrings.h"

namespace {

class SubtitleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ZQClassRegistry::registerClass<ZQPlayerSubTitleBox>("ZQPlayerSubTitleBox");
    ZQClassRegistry::registerClass<ZQPlayerMediaSettingBox>("ZQPlayerMediaSettingBox");
    zq::platform::setPreferredLanguages({"en-US"});
  }
};
const auto* const kSubtitleEnvironment = ::testing::AddGlobalTestEnvironment(new SubtitleEnvironment);

}  // namespace

SubtitleTestWindow::SubtitleTestWindow() {
  ZQDelegateManager::registerListener<ZQPlayerFloatingMenuBoxInterface>(menu, id);
  ZQDelegateManager::registerListener<ZQPlayerNoticeBoxInterface>(notices, id);
  for (const auto& made : boxManager->boxArray()) {
    if (auto found = std::dynamic_pointer_cast<ZQPlayerSubTitleBox>(made)) subtitleBox = found;
    if (auto found = std::dynamic_pointer_cast<ZQPlayerMediaSettingBox>(made)) mediaSettingBox = found;
  }
}

void SubtitleTestWindow::play(const std::string& path) {
  engine()->playPath(path, false);
  settle();
}

std::vector<std::string> SubtitleTestWindow::calls(const std::string& prefix) const {
  std::vector<std::string> found;
  if (!fake()) return found;
  for (const auto& call : fake()->calls())
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  return found;
}

TestFolder::TestFolder() {
  static std::atomic<int> counter{0};
  std::random_device random;
  root_ = (std::filesystem::temp_directory_path() /
           ("subtitle-test-" + std::to_string(random()) + "-" + std::to_string(++counter)))
              .string();
  std::filesystem::create_directories(root_);
}

TestFolder::~TestFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TestFolder::path(const std::string& name) const { return root_ + "/" + name; }

std::string TestFolder::subtitle(const std::string& name) const {
  const std::string file = path(name);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file) << "1\n00:00:00,000 --> 00:00:05,000\nwords\n\n";
  return file;
}

LanguageScope::LanguageScope(std::vector<std::string> languages) {
  zq::platform::setPreferredLanguages(std::move(languages));
}
LanguageScope::~LanguageScope() { zq::platform::setPreferredLanguages({"en-US"}); }
