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

}  // namespace
