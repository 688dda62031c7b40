// The subtitle loader in a window on the scriptable engine: same-name candidates, the loads it
// asks for, the index each file receives, the switches, the user's chosen file, and searches
// with their notices.
#include <gtest/gtest.h>

#include <filesystem>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "SubtitleTestSupport.h"

namespace {

using Entries = std::vector<std::string>;

class SubtitleLoader : public ::testing::Test {
 protected:
  EngineTestEnvironment environment;
  SubtitleTestWindow window;
  TestFolder folder;

  ZQPlayerSubtitleLoader& loader() { return window.subtitleBox->subtitleLoader(); }

  // Plays the file with the engine listing the given own tracks and answering subtitle loads.
  void play(const std::string& path, std::vector<std::string> inner = {}, int32_t first = -1) {
    window.engine()->playPath(path, false);
    ASSERT_TRUE(window.fake());
    window.fake()->setSubtitleList(std::move(inner), first);
    window.fake()->setAnswerSubtitleLoads(true);
    settle();
  }
  void finishSearch(std::vector<std::string> files) {
    const std::string media = window.engine()->mediaURL().path().toStdString();
    window.fake()->send([files, media](Corvex::CorvexEventDelegator& h) { h.didDownloadSubtitle(media, files); });
    settle();
  }
};

TEST(SubtitleSameName, CandidatesFollowTheExtensionTableAndDropOnlyTheLastExtension) {
  TestFolder folder;
  const auto srt = folder.subtitle("Film.srt");
  const auto ass = folder.subtitle("Film.ass");
  folder.subtitle("Film.mkv.srt");
  const auto doubled = folder.subtitle("a.mkv.srt");
  folder.subtitle("a.srt");
  const auto inner = folder.subtitle("Film.mkv/Film.vtt");
  folder.subtitle("Other.srt");
  const std::vector<std::pair<std::string, Entries>> cases = {
      {folder.path("Film.mkv"), {srt, ass}},
      {folder.path("a.mkv.mkv"), {doubled}},
      {folder.path("Film.mkv/Film.mkv"), {inner}},
      {folder.path("Nothing.mp4"), {}},
      {"Film.mkv", {}},
  };
  for (const auto& [media, expected] : cases) EXPECT_EQ(ZQPlayerSubtitleLoader::sameNameCandidates(media), expected) << media;
}

TEST_F(SubtitleLoader, SameNameFilesLoadInOneRequestGetTheirIndexesAndTheLowestShows) {
  const auto srt = folder.subtitle("Film.srt");
  const auto ass = folder.subtitle("Film.ass");
  const auto media = folder.subtitle("Film.mkv");
  play(media, {"English"}, 0);
  ASSERT_TRUE(settleUntil([&] { return loader().sameNameSubtitlesIndex().size() == 2; }))
      << ::testing::PrintToString(window.fake()->calls());
  EXPECT_EQ(loader().innerSubtitlesCount(), 1);
  EXPECT_EQ(loader().sameNameSubtitles(), (Entries{srt, ass}));
  EXPECT_EQ(window.calls("loadMultSubtitleFile"), (Entries{"loadMultSubtitleFile:" + srt + "," + ass}));
  EXPECT_EQ(loader().sameNameSubtitlesIndex(), (std::map<std::string, long>{{srt, 1}, {ass, 2}}));
  // Each success switches to the lowest index loaded so far: the srt file, over the own track.
  EXPECT_EQ(window.calls("switchSubtitleTrack"), (Entries{"switchSubtitleTrack:1:0", "switchSubtitleTrack:1:0"}));
  EXPECT_EQ(loader().selectedFirstIndex(), 1);
  EXPECT_EQ(loader().titleList(), (Entries{"English", srt, ass}));
  ASSERT_TRUE(window.menu->entries.count("subtitle"));
}

TEST_F(SubtitleLoader, AStreamLooksForNoSameNameFiles) {
  folder.subtitle("x.srt");
  play("http://127.0.0.1:9/" + std::filesystem::path(folder.path("x.mkv")).filename().string());
  EXPECT_TRUE(loader().sameNameSubtitles().empty());
  EXPECT_TRUE(window.calls("loadMultSubtitleFile").empty());
}

TEST_F(SubtitleLoader, AChosenFileAlreadyLoadedSwitchesAndANewOneReservesTheNextIndex) {
  const auto srt = folder.subtitle("Film.srt");
  play(folder.subtitle("Film.mkv"), {"one", "two"}, 0);
  ASSERT_TRUE(settleUntil([&] { return loader().sameNameSubtitlesIndex().size() == 1; }));
  window.fake()->clearCalls();
  window.subtitleBox->openSubtitle(srt);
  EXPECT_EQ(window.calls("switchSubtitleTrack"), (Entries{"switchSubtitleTrack:2:0"}));
  EXPECT_TRUE(window.calls("loadSubtitleFromFile").empty()) << "a loaded file is not loaded again";

  const auto chosen = folder.subtitle("picked/chosen.ass");
  window.fake()->clearCalls();
  window.subtitleBox->forceOpenSubtitle({"", chosen});
  EXPECT_EQ(loader().forceloadSubtitle(), chosen);
  EXPECT_EQ(loader().forceloadSubtitleIndex(), 3) << "three titles listed: the file will be the fourth";
  ASSERT_TRUE(settleUntil([&] { return !window.calls("switchSubtitleTrack").empty(); }));
  EXPECT_EQ(window.calls("loadSubtitleFromFile"), (Entries{"loadSubtitleFromFile:" + chosen + ":0"}));
  EXPECT_EQ(window.calls("switchSubtitleTrack"), (Entries{"switchSubtitleTrack:3:0"}));
  EXPECT_EQ(loader().forceloadSubtitleIndex(), 3);

  // Choosing it again shows the loaded entry instead of loading a second copy.
  window.fake()->clearCalls();
  window.subtitleBox->openSubtitle(chosen);
  settle();
  EXPECT_TRUE(window.calls("loadSubtitleFromFile").empty());
  EXPECT_EQ(window.calls("switchSubtitleTrack"), (Entries{"switchSubtitleTrack:3:0"}));
}

TEST_F(SubtitleLoader, AFailedLoadKeepsNoIndexAndSwitchesNothing) {
  play(folder.subtitle("Film.mkv"));
  window.fake()->clearCalls();
  window.subtitleBox->openSubtitle(folder.path("missing.srt"));
  settle();
  EXPECT_EQ(loader().forceloadSubtitleIndex(), 0) << "the reserved index stays";
  EXPECT_TRUE(window.calls("switchSubtitleTrack").empty());
  EXPECT_FALSE(loader().switchSameNameSubtitles());
}

TEST_F(SubtitleLoader, ASearchCountsAsRunningOnlyWhenItWasReallySent) {
  loader().downloadSubtitles(true);
  EXPECT_FALSE(loader().isDownloading()) << "no engine yet: nothing was sent";
  play(folder.subtitle("clip.mkv"));
  loader().downloadSubtitles(true);
  EXPECT_TRUE(loader().isDownloading());
  loader().downloadSubtitles(false);
  EXPECT_TRUE(loader().isUserTrigger()) << "a second request while one runs changes nothing";
  ASSERT_EQ(window.calls("downloadSubtitle").size(), 1u);
  EXPECT_EQ(loader().downloadMediaUrl(), window.engine()->mediaURL().toString(QUrl::FullyEncoded).toStdString());
}

TEST_F(SubtitleLoader, SearchResultsAreToldByTheirKindAndWhoAsked) {
  LanguageScope chinese({"zh-Hans-CN"});
  play(folder.subtitle("clip.mkv"));
  // A user's search that found nothing says so; an automatic one keeps quiet.
  loader().downloadSubtitles(true);
  finishSearch({});
  ASSERT_EQ(window.notices->texts.size(), 1u);
  EXPECT_EQ(window.notices->texts[0], "字幕搜索完成\n没有找到字幕");
  loader().downloadSubtitles(false);
  finishSearch({});
  EXPECT_EQ(window.notices->texts.size(), 1u);

  // An automatic search that found files tells only while no subtitle shows.
  const auto found = folder.subtitle("found.srt");
  loader().downloadSubtitles(false);
  finishSearch({found});
  ASSERT_EQ(window.notices->texts.size(), 2u);
  EXPECT_EQ(window.notices->texts[1], "字幕搜索完成\n点击显示找到的字幕");
  ASSERT_TRUE(settleUntil([&] { return loader().downloadSubtitlesIndex().size() == 1; }));
  EXPECT_TRUE(window.calls("switchSubtitleTrack").empty()) << "downloaded files show only when asked";

  // A user's search with a result held tells again without a new search.
  window.fake()->clearCalls();
  loader().downloadSubtitles(true);
  EXPECT_EQ(window.notices->texts.size(), 3u);
  EXPECT_TRUE(window.calls("downloadSubtitle").empty());

  // The notification's click shows the files; its button stops the automatic search.
  loader().onNotificationClick(std::string(ZQPlayerSubtitleLoader::kSuccessIdentifier) + *window.boxManager->id(), false);
  EXPECT_EQ(window.calls("switchSubtitleTrack"), (Entries{"switchSubtitleTrack:0:0"}));
  environment.defaults().set("subtitleAutoSearch", true);
  loader().onNotificationClick(std::string(ZQPlayerSubtitleLoader::kFailIdentifier) + "x", true);
  EXPECT_TRUE(environment.defaults().boolForKey("subtitleAutoSearch"));
  loader().onNotificationClick(std::string(ZQPlayerSubtitleLoader::kSuccessIdentifier) + "x", true);
  EXPECT_FALSE(environment.defaults().boolForKey("subtitleAutoSearch"));

  // With a subtitle showing, an automatic search's files come without a word.
  loader().resetLoadStatus();
  loader().setSelectedFirstIndex(0);
  loader().downloadSubtitles(false);
  finishSearch({found});
  EXPECT_EQ(window.notices->texts.size(), 3u);
}

TEST_F(SubtitleLoader, AResultForAnEarlierMediumIsDroppedAndItsClickDoesNothing) {
  play(folder.subtitle("first.mkv"));
  loader().downloadSubtitles(true);
  play(folder.subtitle("second.mkv"));
  EXPECT_FALSE(loader().isDownloading()) << "a new source resets the search";
  finishSearch({folder.subtitle("late.srt")});
  EXPECT_TRUE(loader().downloadSubtitles().empty());
  window.fake()->clearCalls();
  loader().onNotificationClick(std::string(ZQPlayerSubtitleLoader::kSuccessIdentifier) + *window.boxManager->id(), false);
  EXPECT_TRUE(window.calls("switchSubtitleTrack").empty());
}

TEST_F(SubtitleLoader, WithAutomaticSearchOnEachNewSourceStartsOneSearch) {
  environment.defaults().set("subtitleAutoSearch", true);
  play(folder.subtitle("one.mkv"));
  play(folder.subtitle("two.mkv"));
  EXPECT_EQ(window.calls("downloadSubtitle").size(), 2u) << "one search per source";
  EXPECT_TRUE(loader().isDownloading());
  EXPECT_FALSE(loader().isUserTrigger());
}

}  // namespace
