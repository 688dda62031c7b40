// The playlist tests' window, files and store helpers.
#include "PlayListTestSupport.h"

#include <fstream>
#include <iterator>

#include "Business/Player/Boxes/PlayList/Module/History/ZQPlayerPlayListHistoryManager.h"
#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListView.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "Foundation/Util/UserDefaults/ZQJsonCoding.h"
#include "Platform/Defaults/UserDefaults.h"

namespace {
zq::platform::UserDefaults& standard() { return zq::platform::UserDefaults::standard(); }
}  // namespace

void resetPlaylistStore() {
  controlTestApp();
  auto list = ZQPlayerPlayListManager::shared().defaultDataSource();
  bool loaded = false;
  list->loadPlayList([&] { loaded = true; });
  spinUntil([&] { return loaded; });
  list->removeAll();
  list->waitForPendingWrites();
  for (const char* key : {ZQPlayerPlayListBox::kCurrentPlayListKey, ZQPlayerPlayListBox::kLastPlayItemURL,
                          ZQPlayerPlayListHistoryManager::kCacheKey, ZQPlayerPlayListView::kListStyleCacheKey}) {
    standard().removeObject(key);
  }
  ZQPlayerPlayListHistoryManager::shared().reload();
  ZQPlayerPlayModeManager::shared().select(ZQPlayMode::listRepeat);
}

std::vector<std::string> makeFiles(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> paths;
  for (const auto& name : names) {
    std::ofstream(folder / name) << "x";
    paths.push_back((folder / name).string());
  }
  return paths;
}

std::vector<std::string> namesOf(const ZQPlayerPlayListItems& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item->fileName());
  return names;
}

ZQPlayerPlayListItems storedDefaultList() {
  const auto& list = ZQPlayerPlayListManager::shared().defaultDataSource();
  list->waitForPendingWrites();
  std::ifstream in(list->storePaths().listFile, std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ZQPlayerPlayListStore::parse(text, list->storePaths().coverFolder).items;
}

std::optional<std::string> storedJsonText(const std::string& key) {
  auto data = standard().dataForKey(key);
  if (!data) return std::nullopt;
  return std::string(data->begin(), data->end());
}

PlayListWindow::PlayListWindow(bool withPlayMode) {
  controlTestApp();
  engine = std::make_shared<PlayListEngine>();
  engine->engine = std::make_shared<Corvex::FakeCorvex>();
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(engine, window.id);
  window.keep.push_back(engine);
  container = std::make_shared<RecordingContainer>();
  ZQDelegateManager::registerListener<ZQPlayerRightSideContainerBoxInterface>(container, window.id);
  if (withPlayMode) {
    playModeRole = std::make_shared<PlayModeRole>();
    ZQDelegateManager::registerListener<ZQPlayerPlayModeBoxInterface>(playModeRole, window.id);
  }
  facade = window.make<ZQPlayerControlBox>();
  ZQPlayerPlayListBox::confirmPresenter() = [this](const QString& title, const std::function<void(bool)>& completion) {
    confirmations.push_back(title.toStdString());
    completion(confirmAnswer);
  };
  ZQPlayerPlayListBox::alertPresenter() = [this](const QString& message) { alerts.push_back(message.toStdString()); };
  box = window.make<ZQPlayerPlayListBox>();
  box->boxLoadView();
  spinUntil([&] { return box->currentDataSource() != nullptr; });
}

PlayListWindow::~PlayListWindow() {
  ZQPlayerPlayListBox::confirmPresenter() = nullptr;
  ZQPlayerPlayListBox::alertPresenter() = nullptr;
}

void PlayListWindow::prepare(int64_t durationMs) {
  engine->engine->setDuration(durationMs);
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerPrepared(); });
}

void PlayListWindow::endMedium() {
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerWillEnd(); });
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerWillStopWithFail(false); });
  engine->url = ZQPlayerPlayListItem::placeholderURL();
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(false); });
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidEnd(); });
}

void PlayListWindow::progress(int64_t ms) {
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id,
                                                   [&](ZQPlayerEngineBoxEvent& l) { l.onPlayerProgressChangedWithTime(ms); });
}

std::vector<std::string> PlayListWindow::played() const {
  std::vector<std::string> paths;
  for (const auto& call : engine->calls) {
    if (call.rfind("play:", 0) != 0) continue;
    const std::string rest = call.substr(5);
    paths.push_back(rest.substr(0, rest.rfind(':')));
  }
  return paths;
}

bool PlayListWindow::press(const ZQPlayerHardwareEvent::KeyCodes& keys) {
  bool handled = false;
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(
      window.id, [&](ZQPlayerHardwareEvent& l) { handled = l.virtualKeyDownWithFlagKeyCode(keys) || handled; });
  return handled;
}
