// The recent documents in a private defaults file: newest first, one entry per medium, ten at
// most, addresses beside paths, read back from the file, and cleared.
#include <gtest/gtest.h>

#include "Foundation/Util/RecentDocuments/ZQRecentDocuments.h"
#include "Platform/Defaults/UserDefaults.h"
#include "zqtest/TempDir.h"

namespace {

TEST(RecentDocuments, NewestFirstOnceEachAtMostTenAndCleared) {
  zqtest::TempDir dir;
  const auto file = dir.path() / "defaults.json";
  {
    zq::platform::UserDefaults store(file);
    for (int i = 0; i < 12; ++i) {
      ZQRecentDocuments::noteNewRecentDocumentURL(QUrl::fromLocalFile(QString("/media/%1.mp4").arg(i)), store);
    }
    ZQRecentDocuments::noteNewRecentDocumentURL(QUrl::fromLocalFile("/media/5.mp4"), store);
    ZQRecentDocuments::noteNewRecentDocumentURL(QUrl("https://example.invalid/live.m3u8"), store);
    const QStringList list = ZQRecentDocuments::recentDocuments(store);
    ASSERT_EQ(list.size(), ZQRecentDocuments::kMaxCount);
    EXPECT_EQ(list[0], "https://example.invalid/live.m3u8");
    EXPECT_EQ(list[1], "/media/5.mp4") << "opened again: moved to the top, not doubled";
    EXPECT_EQ(list.count("/media/5.mp4"), 1);
    EXPECT_EQ(list[2], "/media/11.mp4");
    EXPECT_FALSE(list.contains("/media/0.mp4")) << "the oldest fell off";
  }
  {
    // What was noted is still there for the next launch.
    zq::platform::UserDefaults store(file);
    EXPECT_EQ(ZQRecentDocuments::recentDocuments(store).size(), ZQRecentDocuments::kMaxCount);
    ZQRecentDocuments::clearRecentDocuments(store);
    EXPECT_TRUE(ZQRecentDocuments::recentDocuments(store).isEmpty());
  }
}

TEST(RecentDocuments, ASourceThatFailedLeavesTheListAndTheRestStays) {
  zqtest::TempDir dir;
  zq::platform::UserDefaults store(dir.path() / "defaults.json");
  for (const char* path : {"/media/a.mp4", "/media/broken.mp4", "/media/c.mp4"})
    ZQRecentDocuments::noteNewRecentDocumentURL(QUrl::fromLocalFile(path), store);
  ZQRecentDocuments::noteNewRecentDocumentURL(QUrl("http://127.0.0.1:9/dead.m3u8"), store);
  ZQRecentDocuments::removeRecentDocumentURL(QUrl::fromLocalFile("/media/broken.mp4"), store);
  ZQRecentDocuments::removeRecentDocumentURL(QUrl("http://127.0.0.1:9/dead.m3u8"), store);
  ZQRecentDocuments::removeRecentDocumentURL(QUrl::fromLocalFile("/media/never.mp4"), store);
  EXPECT_EQ(ZQRecentDocuments::recentDocuments(store), (QStringList{"/media/c.mp4", "/media/a.mp4"}));
}

TEST(RecentDocuments, MenuTitlesShowTheFolderWhereNamesClash) {
  const struct {
    QStringList documents;
    QStringList titles;
  } cases[] = {
      {{"/a/film.mp4", "/b/other.mkv"}, {"film.mp4", "other.mkv"}},
      {{"/home/u/Films/film.mp4", "/mnt/usb/film.mp4", "/a/solo.mkv"},
       {"film.mp4 — /home/u/Films", "film.mp4 — /mnt/usb", "solo.mkv"}},
      // Folders of one name: the whole path tells them apart.
      {{"/x/Films/ep1.mkv", "/y/Films/ep1.mkv"}, {"ep1.mkv — /x/Films", "ep1.mkv — /y/Films"}},
      // An address is shown whole and clashes with no file.
      {{"http://127.0.0.1:8080/live/film.mp4", "/a/film.mp4"}, {"http://127.0.0.1:8080/live/film.mp4", "film.mp4"}},
      {{}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZQRecentDocuments::menuTitles(c.documents), c.titles) << c.documents.join(", ").toStdString();
}

}  // namespace
