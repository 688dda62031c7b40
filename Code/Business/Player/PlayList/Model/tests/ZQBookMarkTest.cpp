// Access grants by path in the standard defaults.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "PlayListModelTestSupport.h"

namespace {

zq::platform::UserDefaults& standard() { return zq::platform::UserDefaults::standard(); }

TEST(BookMark, SaveOpenAndRemove) {
  playListModelTestApp();
  zqtest::TempDir dir;
  const QUrl file = fileURL(dir.write("movie one.mp4"));
  const std::string key = file.toLocalFile().toStdString();

  EXPECT_FALSE(ZQBookMark::startAccessing(file)) << "never saved";
  EXPECT_FALSE(ZQBookMark::stopAccessing(file));

  ZQBookMark::save(file);
  ASSERT_TRUE(spinUntil([&] { return standard().dataForKey(key).has_value(); })) << "stored under the path";
  EXPECT_TRUE(ZQBookMark::startAccessing(file));
  QUrl withQuery = file;
  withQuery.setQuery("t=1");
  EXPECT_TRUE(ZQBookMark::startAccessing(withQuery)) << "the path alone is the key";
  EXPECT_TRUE(ZQBookMark::stopAccessing(file));

  ZQBookMark::remove(file);
  ASSERT_TRUE(spinUntil([&] { return !standard().dataForKey(key).has_value(); }));
  EXPECT_FALSE(ZQBookMark::startAccessing(file));
}

TEST(BookMark, GrantsAskedForTogetherRewriteTheSettingsOnceNotPerFile) {
  playListModelTestApp();
  zqtest::TempDir media;
  std::vector<QUrl> urls;
  for (int i = 0; i < 500; ++i) urls.push_back(fileURL(media.write("many/" + std::to_string(i) + ".mp4")));
  const auto rewritesBefore = standard().fileWriteCount();
  for (const auto& url : urls) ZQBookMark::save(url);
  const std::string last = urls.back().toLocalFile().toStdString();
  ASSERT_TRUE(spinUntil([&] { return standard().dataForKey(last).has_value(); }));
  for (const auto& url : urls) EXPECT_TRUE(ZQBookMark::startAccessing(url)) << url.toString().toStdString();
  EXPECT_LT(standard().fileWriteCount() - rewritesBefore, 50u) << "500 grants, a few rewrites";
  // Removed in the same way, and a save then a removal of one path ends removed.
  for (const auto& url : urls) ZQBookMark::remove(url);
  ZQBookMark::save(urls.front());
  ZQBookMark::remove(urls.front());
  ASSERT_TRUE(spinUntil([&] { return !standard().dataForKey(last).has_value(); }));
  ASSERT_TRUE(spinUntil([&] { return !standard().dataForKey(urls.front().toLocalFile().toStdString()).has_value(); }));
}

TEST(BookMark, RefusedGrantsStoreNothing) {
  playListModelTestApp();
  const auto before = standard().persistentValues().size();
  ZQBookMark::saveNow(QUrl("https://h/v.mp4"));
  ZQBookMark::saveNow(fileURL("/nowhere/at/all.mp4"));
  EXPECT_EQ(standard().persistentValues().size(), before);

  // A value of another kind under the path is no grant.
  zqtest::TempDir dir;
  const QUrl file = fileURL(dir.write("a.mp4"));
  standard().set(file.toLocalFile().toStdString(), "text");
  EXPECT_FALSE(ZQBookMark::startAccessing(file));
  standard().removeObject(file.toLocalFile().toStdString());
}

TEST(BookMark, DeletedFileNoLongerOpens) {
  playListModelTestApp();
  zqtest::TempDir dir;
  const std::string path = dir.write("b.mp4");
  ZQBookMark::saveNow(fileURL(path));
  std::filesystem::remove(path);
  EXPECT_FALSE(ZQBookMark::startAccessing(fileURL(path)));
  standard().removeObject(path);
}

TEST(BookMark, AsynchronousOpenAnswersOffTheMainThread) {
  playListModelTestApp();
  zqtest::TempDir dir;
  const QUrl file = fileURL(dir.write("c.mp4"));
  ZQBookMark::saveNow(file);
  const auto mainThread = std::this_thread::get_id();
  std::atomic<int> answer{-1};
  std::atomic<bool> onMain{true};
  ZQBookMark::startAccessing(file, [&](bool granted) {
    onMain = std::this_thread::get_id() == mainThread;
    answer = granted ? 1 : 0;
  });
  ASSERT_TRUE(spinUntil([&] { return answer.load() >= 0; }));
  EXPECT_EQ(answer.load(), 1);
  EXPECT_FALSE(onMain.load());
  standard().removeObject(file.toLocalFile().toStdString());
}

}  // namespace
