// Application directories and the filtered, sorted listing, on real folders in a temp dir.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "zqtest/TempDir.h"

using zqtest::TempDir;

namespace fs = std::filesystem;

namespace {

const std::string kId = "org.quorvel.QuorvelPlayerForMac";

class FileManagerDirectories : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CACHE_HOME");
  }
  TempDir root;
};

TEST_F(FileManagerDirectories, BasesAreNamedByTheBundleIdentifierAndCreated) {
  EXPECT_FALSE(isSandboxed());
  const std::string support = ZQFileManager::applicationSupportDirectory();
  EXPECT_EQ(support, root / ("data/" + kId));
  EXPECT_TRUE(fs::is_directory(support));
  EXPECT_EQ(ZQFileManager::cachesDirectory(), root / ("cache/" + kId));
  EXPECT_EQ(ZQFileManager::documentsDirectory(), support);

  const std::string log = ZQFileManager::cachesSubdirectory("log");
  EXPECT_EQ(log, root / ("cache/" + kId + "/log"));
  EXPECT_TRUE(fs::is_directory(log));
  const std::string subtitle = ZQFileManager::documentsSubdirectory("subtitle");
  EXPECT_EQ(subtitle, support + "/subtitle");
  EXPECT_TRUE(fs::is_directory(subtitle));

  const std::string resume = ZQFileManager::documentsSubdirectory("resumeFiles/");
  EXPECT_EQ(resume.back(), '/');
  EXPECT_TRUE(fs::is_directory(resume));
}

TEST_F(FileManagerDirectories, BaseThatAlreadyNamesTheApplicationIsUsedAsItIs) {
  const std::string container = root / ("box/" + kId + "/Caches");
  ::setenv("XDG_CACHE_HOME", container.c_str(), 1);
  EXPECT_EQ(ZQFileManager::cachesDirectory(), container);
  EXPECT_FALSE(fs::exists(container));  // returned unchanged, not created
  EXPECT_TRUE(fs::is_directory(ZQFileManager::cachesSubdirectory("log")));
}

TEST_F(FileManagerDirectories, RelativeXdgValueFallsBackToHome) {
  const std::string home = root / "home";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
  EXPECT_EQ(ZQFileManager::cachesDirectory(), home + "/.cache/" + kId);
  ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(FileManagerDirectories, DotNamedBaseFoldersDoNotHideTheApplicationsFiles) {
  ::setenv("XDG_CACHE_HOME", (root / ".cache").c_str(), 1);
  const std::string log = ZQFileManager::cachesSubdirectory("log");
  const std::string kept = root.write(".cache/" + kId + "/log/day.log");
  root.write(".cache/" + kId + "/log/.partial");
  root.write(".cache/" + kId + "/log/.old/day.log");
  root.write(".cache/other/file.log");
  EXPECT_EQ(ZQFileManager::allFiles(std::vector<std::string>{log}, std::nullopt, false, false, std::nullopt),
            std::vector<std::string>{kept});
  // Outside the base folders a dotted folder still hides everything in it.
  root.write(".private/clip.mp4");
  EXPECT_TRUE(ZQFileManager::allFiles(std::vector<std::string>{root / ".private"}, std::nullopt, false, false,
                                      std::nullopt)
                  .empty());
}

TEST_F(FileManagerDirectories, RelativePathCreatesEveryLevel) {
  const std::string support = ZQFileManager::applicationSupportDirectory();
  EXPECT_EQ(ZQFileManager::createDirectoriesAtRelativePath("QuorvelPlugins"), support + "/QuorvelPlugins");
  EXPECT_EQ(ZQFileManager::createDirectoriesAtRelativePath("a/b/c"), support + "/a/b/c");
  EXPECT_TRUE(fs::is_directory(support + "/a/b/c"));
}

TEST_F(FileManagerDirectories, FileSizeIsZeroUnlessARegularFile) {
  const std::string file = root.write("sized.bin", std::string(1234, 'z'));
  EXPECT_EQ(ZQFileManager::fileSize(file), 1234);
  EXPECT_EQ(ZQFileManager::fileSize(std::nullopt), 0);
  EXPECT_EQ(ZQFileManager::fileSize(std::string()), 0);
  EXPECT_EQ(ZQFileManager::fileSize(root / "missing"), 0);
  EXPECT_EQ(ZQFileManager::fileSize(root.path()), 0);
}

// Listing: every case runs on the same small tree.
class FileManagerListing : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A.MP4", "b.mkv", "xmp4", "B.mp4", "a.mp4", ".hidden.mp4", ".cache/in.mp4",
                             "sub/deep.mp4", "note.txt"}) {
      root.write(std::string("media/") + name);
    }
  }
  std::vector<std::string> list(std::optional<std::vector<std::string>> extensions, bool hidden, bool top,
                                std::optional<int> limit = std::nullopt) {
    return ZQFileManager::allFiles(std::vector<std::string>{root / "media"}, extensions, hidden, top, limit);
  }
  std::vector<std::string> inMedia(std::vector<std::string> names) {
    for (auto& name : names) name = root / ("media/" + name);
    return names;
  }
  TempDir root;
};

TEST_F(FileManagerListing, FiltersAndSorts) {
  struct Case {
    const char* what;
    std::optional<std::vector<std::string>> extensions;
    bool hidden;
    bool top;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"extensions match case-insensitively, dot optional", std::vector<std::string>{"mp4", ".MKV"}, false, true,
       {"A.MP4", "B.mp4", "a.mp4", "b.mkv"}},
      {"tree listing includes subfolders", std::vector<std::string>{"mp4"}, false, false,
       {"A.MP4", "B.mp4", "a.mp4", "sub/deep.mp4"}},
      {"hidden files and folders when asked", std::vector<std::string>{"mp4"}, true, false,
       {".cache/in.mp4", ".hidden.mp4", "A.MP4", "B.mp4", "a.mp4", "sub/deep.mp4"}},
      {"no filter lists every file, never folders", std::nullopt, false, true,
       {"A.MP4", "B.mp4", "a.mp4", "b.mkv", "note.txt", "xmp4"}},
      {"an empty extension list gives nothing", std::vector<std::string>{}, false, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list(c.extensions, c.hidden, c.top), inMedia(c.expected)) << c.what;
  }
}

TEST_F(FileManagerListing, GivenPathsAndFilesStandForThemselves) {
  const std::string file = root / "media/note.txt";
  EXPECT_EQ(ZQFileManager::allFiles(std::vector<std::string>{file, root / "nothing"}, std::nullopt, false, true,
                                    std::nullopt),
            std::vector<std::string>{file});
  EXPECT_TRUE(ZQFileManager::allFiles(std::nullopt, std::nullopt, false, false, std::nullopt).empty());
  EXPECT_TRUE(ZQFileManager::allFiles(std::vector<std::string>{}, std::nullopt, false, false, std::nullopt).empty());
  // Everything below a hidden given folder counts as hidden.
  EXPECT_TRUE(ZQFileManager::allFiles(std::vector<std::string>{root / "media/.cache"}, std::nullopt, false, false,
                                      std::nullopt)
                  .empty());
}

TEST_F(FileManagerListing, DirectoryLinksAreNotFollowed) {
  fs::create_directory_symlink(root / "media/sub", root / "media/linked");
  fs::create_symlink(root / "media/a.mp4", root / "media/alias.mp4");
  EXPECT_EQ(list(std::vector<std::string>{"mp4"}, false, false),
            inMedia({"A.MP4", "B.mp4", "a.mp4", "alias.mp4", "sub/deep.mp4"}));
  EXPECT_EQ(list(std::vector<std::string>{"mp4"}, false, true), inMedia({"A.MP4", "B.mp4", "a.mp4", "alias.mp4"}));
}

TEST(FileManagerLimit, TopLevelKeepsTheFirstNamesInBrowserOrder) {
  TempDir root;
  for (int i = 1; i <= 200; ++i) root.write("many/clip" + std::to_string(i) + ".mp4");
  const std::vector<std::string> dirs{root / "many"};
  const auto limited = ZQFileManager::allFiles(dirs, std::vector<std::string>{"mp4"}, false, true, 150);
  ASSERT_EQ(limited.size(), 150u);
  // clip1 .. clip150 by value (clip2 before clip10), then plain order for the result.
  std::vector<std::string> expected;
  for (int i = 1; i <= 150; ++i) expected.push_back(root / ("many/clip" + std::to_string(i) + ".mp4"));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(limited, expected);

  EXPECT_EQ(ZQFileManager::allFiles(dirs, std::vector<std::string>{"mp4"}, false, false, 150).size(), 200u);
  EXPECT_EQ(ZQFileManager::allFiles(dirs, std::vector<std::string>{"mp4"}, false, true, 0).size(), 200u);
}

TEST(FileManagerLimit, ATreeWalkAskedToStopEndsAtTheCap) {
  TempDir root;
  for (int i = 1; i <= 40; ++i) root.write("tree/a/clip" + std::to_string(i) + ".mp4");
  for (int i = 1; i <= 40; ++i) root.write("tree/b/c/clip" + std::to_string(i) + ".mkv");
  root.write("tree/notes.txt");
  const std::vector<std::string> dirs{root / "tree"};
  const std::vector<std::string> media{"mp4", "mkv"};
  const auto capped = ZQFileManager::allFiles(dirs, media, false, false, 25, true);
  ASSERT_EQ(capped.size(), 25u);
  EXPECT_TRUE(std::is_sorted(capped.begin(), capped.end()));
  for (const auto& path : capped) EXPECT_EQ(path.find("notes.txt"), std::string::npos);
  EXPECT_EQ(ZQFileManager::allFiles(dirs, media, false, false, 25).size(), 80u);
  EXPECT_EQ(ZQFileManager::allFiles(dirs, media, false, false, std::nullopt, true).size(), 80u);
}

}  // namespace
