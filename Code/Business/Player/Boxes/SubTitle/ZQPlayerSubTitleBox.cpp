// The subtitle box: engine events to the loader, the context-menu entry, the tab, the delay and
// the keys.
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleBox.h"

#include <algorithm>
#include <limits>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleLanguage.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleSettings.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerFloatingMenuBoxInterface.h"
#include "Business/Protocols/ZQPlayerMediaSettingBoxInterface.h"
#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Resources/LocalizedStrings.h"

namespace {

std::string localized(const char* key) { return zq::platform::localizedString(key, key); }

// A menu entry's action runs after the menu has finished with the entry: the action rebuilds
// the "subtitle" entry, which would free the menu item still delivering the click.
std::function<void(QAction*)> afterMenu(std::function<void()> action) {
  return [action = std::move(action)](QAction*) { zq::platform::DispatchQueue::main()->async(action); };
}

std::string lastPathComponent(const std::string& text) {
  const auto slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

}  // namespace

ZQPlayerSubTitleBox::ZQPlayerSubTitleBox() = default;

ZQPlayerSubTitleBox::~ZQPlayerSubTitleBox() {
  // A tab no panel took is this box's to free.
  if (mediaSettingView_ && !mediaSettingView_->parent()) delete mediaSettingView_.data();
}

void ZQPlayerSubTitleBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerHardwareEvent>();
  registerRole<ZQPlayerSubTitleBoxInterface>();
  loader_.setBoxManager(boxManager());
  loader_.delegate = std::dynamic_pointer_cast<ZQPlayerSubtitleLoaderDelegate>(shared_from_this());
}

std::optional<int32_t> ZQPlayerSubTitleBox::panelDelayValue() const {
  if (!mediaSettingView_ || !mediaSettingView_->delayComboxCreater()) return std::nullopt;
  return mediaSettingView_->delayComboxCreater()->totalDelayValue;
}

void ZQPlayerSubTitleBox::reloadSubtitleList(const std::vector<std::string>& titles, int32_t first, int32_t second) {
  updateSubtitleMenu(titles, first, second);
  updateSubtitlePanel(false);
  ZQLog::log(2, "subtitle", "reload subtitles list success: count(" + std::to_string(titles.size()) + ")");
}

std::vector<ZQMenuItemInfo> ZQPlayerSubTitleBox::makeSelectMenu(const std::vector<std::string>& titles, bool second,
                                                                 int32_t selected) {
  auto self = std::dynamic_pointer_cast<ZQPlayerSubTitleBox>(shared_from_this());
  std::vector<ZQMenuItemInfo> entries;
  ZQMenuItemInfo none;
  none.title = localized("boxes.subtitle.unselect");
  none.state = selected < 0 ? ZQControlState::on : ZQControlState::off;
  none.bizObject = ZQPlayerSubTitleInfo{none.title, second, -1};
  none.tapEvent = afterMenu([self, second] { self->selectSubtitle(-1, second); });
  entries.push_back(std::move(none));
  for (size_t i = 0; i < titles.size(); ++i) {
    const auto index = static_cast<int32_t>(i);
    ZQMenuItemInfo entry;
    entry.title = lastPathComponent(titles[i]);
    entry.state = selected >= 0 && index == selected ? ZQControlState::on : ZQControlState::off;
    entry.bizObject = ZQPlayerSubTitleInfo{entry.title, second, index};
    entry.tapEvent = afterMenu([self, index, second] { self->selectSubtitle(index, second); });
    entries.push_back(std::move(entry));
  }
  return entries;
}

ZQMenuItemInfo ZQPlayerSubTitleBox::makeSubtitleMenu(const std::vector<std::string>& titles, int32_t first) {
  auto self = std::dynamic_pointer_cast<ZQPlayerSubTitleBox>(shared_from_this());
  ZQMenuItemInfo root;
  root.ID = kMenuID;
  root.title = localized("boxes.subtitle.title");
  root.priorityValue = kMenuPriority;
  if (zqSubtitleFirstLanguageIsSimplifiedChinese()) {
    ZQMenuItemInfo search;
    search.title = localized("boxes.subtitle.search");
    search.tapEvent = afterMenu([self] { self->loader_.downloadSubtitles(true); });
    root.children.push_back(std::move(search));
  }
  ZQMenuItemInfo select;
  select.ID = kMenuID;
  select.title = localized("boxes.subtitle.select");
  select.priorityValue = kMenuPriority;
  select.children = makeSelectMenu(titles, false, first);
  root.children.push_back(std::move(select));
  if (first >= 0) {
    auto entry = [&](const char* key, void (ZQPlayerSubTitleBox::*action)()) {
      ZQMenuItemInfo item;
      item.ID = kMenuID;
      item.title = localized(key);
      item.priorityValue = kMenuPriority;
      item.tapEvent = afterMenu([self, action] { ((*self).*action)(); });
      root.children.push_back(std::move(item));
    };
    entry("boxes.subtitle.forward", &ZQPlayerSubTitleBox::delayForward);
    entry("boxes.subtitle.backward", &ZQPlayerSubTitleBox::delayBackward);
    entry("boxes.subtitle.reset", &ZQPlayerSubTitleBox::resetDelay);
  }
  return root;
}

void ZQPlayerSubTitleBox::updateSubtitleMenu(const std::vector<std::string>& titles, int32_t first, int32_t second) {
  loader_.setTitleList(titles);
  loader_.setSelectedFirstIndex(first);
  loader_.setSelectedSecondIndex(second);
  const ZQMenuItemInfo root = makeSubtitleMenu(titles, first);
  eachOf<ZQPlayerFloatingMenuBoxInterface>([&](ZQPlayerFloatingMenuBoxInterface& menu) {
    menu.removeMenuItem(kMenuID);
    menu.updateMenuItem(root);
  });
}

void ZQPlayerSubTitleBox::removeMenu() {
  eachOf<ZQPlayerFloatingMenuBoxInterface>([](ZQPlayerFloatingMenuBoxInterface& menu) { menu.removeMenuItem(kMenuID); });
}

bool ZQPlayerSubTitleBox::panelIsAsBuilt() const {
  if (!mediaSettingView_ || mediaSettingView_->hasBeenShown()) return false;
  const auto* combo = mediaSettingView_->subtitleComboxCreater();
  const auto* delay = mediaSettingView_->delayComboxCreater();
  return (!combo || combo->numberOfItems() <= 1) && (!delay || delay->totalDelayValue == 0);
}

void ZQPlayerSubTitleBox::updateSubtitlePanel(bool rebuild) {
  // A panel nobody has seen that lists nothing and holds no delay is what a rebuild would make.
  if ((rebuild && !panelIsAsBuilt()) || !mediaSettingView_) {
    panelPending_ = false;
    auto manager = boxManager();
    QPointer<ZQPlayerSubTitleMediaSettingView> old = mediaSettingView_;
    auto* view = new ZQPlayerSubTitleMediaSettingView(manager);
    view->delegate = std::dynamic_pointer_cast<ZQPlayerSubTitleMediaSettingViewDelegate>(shared_from_this());
    mediaSettingView_ = view;
    if (manager) {
      ZQPlayerMediaSettingBoxInterface::addItemTo(manager->id(), localized("boxes.subtitle.subtitle"), view, kTabPriority);
    }
    // The panel frees the tab it replaces; one it never took is freed here.
    if (old && !old->parent()) delete old.data();
  }
  const auto titles = loader_.titleList();
  const int32_t first = loader_.selectedFirstIndex();
  std::optional<std::string> selected;
  if (first >= 0 && first < static_cast<int32_t>(titles.size())) selected = titles[static_cast<size_t>(first)];
  if (auto* combo = mediaSettingView_->subtitleComboxCreater()) combo->reload(titles, selected);
}

void ZQPlayerSubTitleBox::selectSubtitle(int32_t index, bool second) {
  eachOf<ZQPlayerEngineBoxInterface>(
      [&](ZQPlayerEngineBoxInterface& engine) { engine.switchSubtitleTrack(index, second, *this); });
}

void ZQPlayerSubTitleBox::stepDelay(int32_t by) {
  if (mediaSettingView_ && mediaSettingView_->delayComboxCreater()) {
    auto* delay = mediaSettingView_->delayComboxCreater();
    const int64_t total = static_cast<int64_t>(delay->totalDelayValue) + by;
    // A step past the engine's 32-bit milliseconds is not taken, and nothing is sent.
    if (total < std::numeric_limits<int32_t>::min() || total > std::numeric_limits<int32_t>::max()) return;
    delay->totalDelayValue = static_cast<int32_t>(total);
    mediaSettingView_->updateDelayLabel();
  }
  eachOf<ZQPlayerEngineBoxInterface>([&](ZQPlayerEngineBoxInterface& engine) { engine.setSubtitleDelay(*this); });
  showDelayNotice();
}

void ZQPlayerSubTitleBox::showDelayNotice() {
  // A key press changes what the user cannot see unless the panel is open: the picture says it.
  const QString text = ZQPlayerSubTitleMediaSettingView::delayText(panelDelayValue().value_or(0));
  eachOf<ZQPlayerNoticeBoxInterface>([&](ZQPlayerNoticeBoxInterface& notice) { notice.showNotice(text); });
}

void ZQPlayerSubTitleBox::delayForward() { stepDelay(kDelayStep); }

void ZQPlayerSubTitleBox::delayBackward() { stepDelay(-kDelayStep); }

void ZQPlayerSubTitleBox::resetDelay() {
  if (mediaSettingView_ && mediaSettingView_->delayComboxCreater()) {
    mediaSettingView_->delayComboxCreater()->totalDelayValue = 0;
    mediaSettingView_->updateDelayLabel();
  }
  setSubtitleDelay(0);
  showDelayNotice();
}

void ZQPlayerSubTitleBox::setSubtitleDelay(int32_t ms) {
  eachOf<ZQPlayerEngineBoxInterface>([ms](ZQPlayerEngineBoxInterface& engine) {
    if (auto player = engine.player()) player->setSubtitleDelay(ms);
  });
}

bool ZQPlayerSubTitleBox::handleShortcut(const KeyCodes& keyCodes) {
  auto engine = firstOf<ZQPlayerEngineBoxInterface>();
  if (!engine || !engine->isRunning()) return false;
  if (keyCodes.size() != 1) return false;
  const uint16_t code = keyCodes.front();
  if (code == kKeyA && zqSubtitleFirstLanguageIsSimplifiedChinese()) {
    loader_.downloadSubtitles(true);
    return true;
  }
  if (loader_.selectedFirstIndex() < 0) return false;
  switch (code) {
    case kKeyE: delayForward(); return true;
    case kKeyW: resetDelay(); return true;
    case kKeyQ: delayBackward(); return true;
    default: return false;
  }
}

bool ZQPlayerSubTitleBox::virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) { return handleShortcut(keyCodes); }

void ZQPlayerSubTitleBox::resetSubtitles(bool panelMayWait) {
  ZQLog::log(2, "subtitle", "reset subtitles status");
  updateSubtitleMenu({}, -1, -1);
  removeMenu();
  if (mediaSettingView_ || !panelMayWait) {
    updateSubtitlePanel(true);
  } else if (!panelPending_) {
    // The first tab is made on the next turn: in a play the new source makes it first, after the
    // engine has started.
    panelPending_ = true;
    std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
    zq::platform::DispatchQueue::main()->async([weak] {
      auto self = std::static_pointer_cast<ZQPlayerSubTitleBox>(weak.lock());
      if (self && !self->mediaSettingView_) self->updateSubtitlePanel(false);
    });
  }
  loader_.resetLoadStatus();
}

void ZQPlayerSubTitleBox::forceOpenSubtitle(const std::vector<std::string>& paths) {
  for (const auto& path : paths)
    if (!path.empty()) loader_.forceOpenSubtitle(path);
}

void ZQPlayerSubTitleBox::onPlayerSourceWillChanged() {
  if (mediaSettingView_) {
    mediaSettingView_->fontPropertySettings().reapplyAll();
  } else if (panelPending_) {
    // The tab still to be made would read the same stored values.
    ZQPlayerSubTitleSettings::create(boxManager())->reapplyAll();
  }
}

void ZQPlayerSubTitleBox::onPlayerSourceDidChanged() {
  ZQLog::log(2, "subtitle", "player source did changed");
  resetSubtitles();
  if (ZQPreference::defaults().boolForKey(loader_.kPrefKeySubtitleAutoSearch)) loader_.downloadSubtitles(false);
}

void ZQPlayerSubTitleBox::onPlayerPrepared() {
  loader_.loadInnerSubtitles();
  loader_.checkSameNameSubtitles();
}

void ZQPlayerSubTitleBox::onPlayerDidStopWithFail(bool) { resetSubtitles(true); }

void ZQPlayerSubTitleBox::onPlayerSubtitleDownloadFinishedWithFiles(const std::vector<std::string>& files) {
  loader_.onDownloadFinished(files);
}

void ZQPlayerSubTitleBox::onPlayerSubtitleLoadFinishedWithSuccess(bool success, const std::string& path,
                                                                  const std::string& title) {
  loader_.onSubtitleLoadFinished(success, path, title);
}

void ZQPlayerSubTitleBox::searchSubtitles() { loader_.downloadSubtitles(true); }

void ZQPlayerSubTitleBox::openSubtitle(const std::string& path) { loader_.forceOpenSubtitle(path); }

void ZQPlayerSubTitleBox::selectSubtitle(const std::string& title) {
  const auto titles = loader_.titleList();
  const auto it = std::find(titles.begin(), titles.end(), title);
  const int32_t index = it == titles.end() ? -1 : static_cast<int32_t>(it - titles.begin());
  eachOf<ZQPlayerEngineBoxInterface>([&](ZQPlayerEngineBoxInterface& engine) { engine.switchSubtitleTrack(index, *this); });
}

void ZQPlayerSubTitleBox::onSubtitleLoaded() {
  eachOf<ZQPlayerEngineBoxInterface>([this](ZQPlayerEngineBoxInterface& engine) { engine.getSubtitleList(*this); });
}
