#pragma once
// One player window for the subtitle tests: the engine box on the scriptable engine, the
// subtitle box and the media-settings box made by the box manager, and stand-ins that record
// what reaches the context menu and the notices.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerMediaSettingBox.h"
#include "Business/Player/Boxes/PlayerEngine/tests/EngineBoxTestSupport.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleBox.h"
#include "Business/Protocols/ZQPlayerFloatingMenuBoxInterface.h"
#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"

class MenuRecorder : public ZQPlayerFloatingMenuBoxInterface {
 public:
  void updatePlaylistMenu(bool) override {}
  void updateMenuItem(const ZQMenuItemInfo& info) override { entries[info.ID] = info; }
  void removeMenuItem(const std::string& ID) override { entries.erase(ID); }
  std::map<std::string, ZQMenuItemInfo> entries;
};

class NoticeRecorder : public ZQPlayerNoticeBoxInterface {
 public:
  void showNotice(const QString& text) override { texts.push_back(text.toStdString()); }
  std::vector<std::string> texts;
};

class SubtitleTestWindow : public EngineTestWindow {
 public:
  SubtitleTestWindow();
  std::shared_ptr<ZQPlayerSubTitleBox> subtitleBox;
  std::shared_ptr<ZQPlayerMediaSettingBox> mediaSettingBox;
  std::shared_ptr<MenuRecorder> menu = std::make_shared<MenuRecorder>();
  std::shared_ptr<NoticeRecorder> notices = std::make_shared<NoticeRecorder>();

  // Plays an existing file at the path and lets the engine's answers arrive.
  void play(const std::string& path);
  // The engine's calls that begin with the prefix, in order.
  std::vector<std::string> calls(const std::string& prefix) const;
};

// A private folder for one test's files, removed with it.
class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  std::string path(const std::string& name) const;
  // Writes a one-cue subtitle file and gives its path.
  std::string subtitle(const std::string& name) const;

 private:
  std::string root_;
};

// Sets the preferred languages for one scope, English again afterwards.
class LanguageScope {
 public:
  explicit LanguageScope(std::vector<std::string> languages);
  ~LanguageScope();
};
