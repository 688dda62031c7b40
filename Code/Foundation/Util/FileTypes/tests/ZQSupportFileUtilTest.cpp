// The extension tables and the sorting-out of addresses, on real temporary file trees.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"

namespace fs = std::filesystem;
using Util = ZQSupportFileUtil;

namespace {

class TempTree {
 public:
  TempTree() {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("zq-filetypes-" + std::to_string(rd()) + std::to_string(::getpid()));
    fs::create_directories(root_);
    // Traversable by the unprivileged user the unreadable-folder cases switch to.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  ~TempTree() {
    std::error_code ec;
    for (auto& p : fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec)) {
      if (!p.is_symlink()) fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
  }
  fs::path file(const std::string& relative) {
    fs::path p = root_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
    return p;
  }
  fs::path dir(const std::string& relative) {
    fs::create_directories(root_ / relative);
    return root_ / relative;
  }
  const fs::path& root() const { return root_; }
  QUrl folderUrl(const std::string& relative = "") const {
    std::string path = (root_ / relative).string();
    if (path.back() != '/') path += '/';
    return QUrl::fromLocalFile(QString::fromStdString(path));
  }
  QUrl url(const std::string& relative) const { return QUrl::fromLocalFile(QString::fromStdString((root_ / relative).string())); }

 private:
  fs::path root_;
};

std::vector<std::string> names(const std::vector<QUrl>& urls, const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& url : urls) {
    if (!url.isLocalFile()) {
      out.push_back(url.toString().toStdString());
      continue;
    }
    out.push_back(fs::path(url.toLocalFile().toStdString()).lexically_relative(root).string());
  }
  return out;
}

// Runs the block as the unprivileged user on this thread only (the raw system call changes the
// calling thread's ids, not the whole process), so permission bits apply even when tests run as
// root. The saved id stays 0, which lets the thread switch back afterwards.
template <class F>
void asUnprivilegedUser(F&& block) {
  bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::syscall(SYS_setresuid, -1, 65534, -1), 0);
  }
  block();
  if (root) {
    ASSERT_EQ(::syscall(SYS_setresuid, -1, 0, -1), 0);
  }
}

class FileTypesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Log lines of the scan land in a throw-away folder, not in the user's caches.
    static std::string base = (fs::temp_directory_path() / ("zq-filetypes-logs-" + std::to_string(::getpid()))).string();
    fs::create_directories(base);
    ::setenv("XDG_CACHE_HOME", base.c_str(), 1);
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
  }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new FileTypesEnvironment);

}  // namespace

TEST(SupportFileTables, KindsHaveTheirListsInOrder) {
  struct Row {
    Util::TrackType type;
    size_t count;
    std::string first, last;
  };
  for (const auto& row : {Row{Util::TrackType::video, 53, "asf", "iso"}, Row{Util::TrackType::audio, 13, "wma", "ogg"},
                          Row{Util::TrackType::sub, 26, "cdg", "scc"}, Row{Util::TrackType::bt, 1, "torrent", "torrent"},
                          Row{Util::TrackType::image, 7, "png", "psd"}}) {
    SCOPED_TRACE(Util::rawValue(row.type));
    const auto& list = Util::extensionTable().at(row.type);
    EXPECT_EQ(list.size(), row.count);
    EXPECT_EQ(list.front(), row.first);
    EXPECT_EQ(list.back(), row.last);
    for (const auto& ext : list) {
      EXPECT_EQ(std::count(list.begin(), list.end(), ext), 1) << ext;
      EXPECT_EQ(ext, Util::extension("x." + ext)) << "entries are lower case without a dot";
    }
  }
  EXPECT_EQ(Util::extensionTable().count(Util::TrackType::secondSub), 0u);
  EXPECT_EQ(Util::extensionTable().size(), 5u);
}

TEST(SupportFileTables, DerivedListsFollowTheTable) {
  auto expectedMedia = Util::videoExtensions();
  expectedMedia.insert(expectedMedia.end(), Util::audioExtensions().begin(), Util::audioExtensions().end());
  EXPECT_EQ(Util::mediaExtensions(), expectedMedia);
  EXPECT_EQ(Util::mediaExtensions().size(), 66u);
  EXPECT_EQ(Util::streamExtensions(), std::vector<std::string>{"m3u8"});
  EXPECT_EQ(&Util::mediaExtensions(), &Util::mediaExtensions()) << "built once and shared";
}

TEST(SupportFileTables, NamesMatchByLastExtensionIgnoringCase) {
  struct Case {
    std::string name;
    bool media, subtitle, torrent;
  };
  for (const auto& c : std::vector<Case>{{"MOVIE.MKV", true, false, false},
                                         {"clip.m3u8", false, false, false},
                                         {"song.DAT", true, false, false},
                                         {"disc.iso", true, false, false},
                                         {"book.m4b", true, false, false},
                                         {"notes.txt", false, true, false},
                                         {"a.torrent", false, false, true},
                                         {"archive.mp4.zip", false, false, false},
                                         {"mp4", false, false, false},
                                         {"dir.avi/inner", false, false, false},
                                         {"/x/y.srt", false, true, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Util::matches(c.name, Util::mediaExtensions()), c.media);
    EXPECT_EQ(Util::matches(c.name, Util::subtitleExtensions()), c.subtitle);
    EXPECT_EQ(Util::matches(c.name, Util::torrentExtensions()), c.torrent);
  }
}

TEST(SupportFileTables, RawValuesMapBackOnlyOnExactText) {
  for (auto type : {Util::TrackType::audio, Util::TrackType::video, Util::TrackType::sub, Util::TrackType::secondSub,
                    Util::TrackType::bt, Util::TrackType::image}) {
    EXPECT_EQ(Util::trackType(Util::rawValue(type)), type);
  }
  EXPECT_EQ(Util::rawValue(Util::TrackType::secondSub), "secondSub");
  for (const char* text : {"Video", "VIDEO", "secondsub", "", "video "}) EXPECT_FALSE(Util::trackType(text)) << text;
}

TEST(SupportedFiles, FolderAndSingleFilesSortIntoThreeLists) {
  TempTree tree;
  tree.file("box/a.mp4");
  tree.file("box/a.srt");
  tree.file("box/b.torrent");
  auto fromFolder = Util::supportedFiles({tree.folderUrl("box")});
  EXPECT_EQ(names(fromFolder.media, tree.root()), std::vector<std::string>{"box/a.mp4"});
  EXPECT_EQ(names(fromFolder.subtitles, tree.root()), std::vector<std::string>{"box/a.srt"});
  EXPECT_TRUE(fromFolder.torrents.empty()) << "torrents inside folders are not collected";

  auto oneByOne = Util::supportedFiles({tree.url("box/a.mp4"), tree.url("box/a.srt"), tree.url("box/b.torrent")});
  EXPECT_EQ(oneByOne.media.size(), 1u);
  EXPECT_EQ(oneByOne.subtitles.size(), 1u);
  EXPECT_EQ(names(oneByOne.torrents, tree.root()), std::vector<std::string>{"box/b.torrent"});
}

TEST(SupportedFiles, MediaAreUniqueAndInFolderThenBrowserOrder) {
  TempTree tree;
  for (const char* name : {"b/10.mp4", "b/2.mp4", "b/1.mp4", "a/Z.mkv", "a/y.mkv"}) tree.file(name);
  QUrl http("http://127.0.0.1:9/live.m3u8");
  auto result = Util::supportedFiles({tree.url("b/2.mp4"), tree.folderUrl("b"), http, tree.folderUrl("a")});
  auto got = names(result.media, tree.root());
  // Folder texts compare plainly ("a/" < "b/"), names by value and without case.
  std::vector<std::string> expected = {"a/y.mkv", "a/Z.mkv", "b/1.mp4", "b/2.mp4", "b/10.mp4"};
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.end() - 1), expected);
  EXPECT_EQ(result.media.back(), http) << "a network address comes back unchanged, after the file addresses";
}

TEST(SupportedFiles, HiddenEntriesOnlyAtTheTopOfTheFolderAreSkipped) {
  TempTree tree;
  tree.file("box/.hidden/deep/inside.mp4");
  tree.file("box/.top.mp4");
  tree.file("box/seen/sub/.deep.mp4");
  tree.file("box/seen/ok.ass");
  tree.dir("box/folder.mkv");  // entries are not tested for being folders
  auto result = Util::supportedFiles({tree.folderUrl("box")});
  EXPECT_EQ(names(result.media, tree.root()), (std::vector<std::string>{"box/folder.mkv", "box/seen/sub/.deep.mp4"}));
  EXPECT_EQ(names(result.subtitles, tree.root()), std::vector<std::string>{"box/seen/ok.ass"});
}

TEST(SupportedFiles, LinkLoopsEndAndFileLinksResolve) {
  TempTree tree;
  tree.file("box/real/movie.mp4");
  tree.file("target/song.mp3");
  fs::create_directory_symlink(tree.root() / "box", tree.root() / "box/real/loop");
  fs::create_directory_symlink("..", tree.root() / "box/real/up");
  fs::create_directory_symlink(tree.root() / "target", tree.root() / "box/elsewhere");
  fs::create_symlink(tree.root() / "target/song.mp3", tree.root() / "box/link.mp3");
  fs::create_symlink(tree.root() / "gone.mp4", tree.root() / "box/dangling.mp4");
  auto result = Util::supportedFiles({tree.folderUrl("box")});
  auto got = names(result.media, tree.root());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"box/dangling.mp4", "box/real/movie.mp4", "target/song.mp3"}))
      << "directory links are not entered; the file link resolves to its target; a dangling one stays";
}

TEST(SupportedFiles, UnreadableFolderIsSkippedNotTheWholeResult) {
  TempTree tree;
  tree.file("box/good/a.mp4");
  tree.file("box/locked/b.mp4");
  tree.file("closed/c.mp4");
  tree.file("loose.srt");
  fs::permissions(tree.root() / "box/locked", fs::perms::none);
  fs::permissions(tree.root() / "closed", fs::perms::none);
  Util::SupportedFiles result;
  asUnprivilegedUser([&] {
    result = Util::supportedFiles({tree.folderUrl("closed"), tree.folderUrl("box"), tree.url("loose.srt")});
  });
  EXPECT_EQ(names(result.media, tree.root()), std::vector<std::string>{"box/good/a.mp4"});
  EXPECT_EQ(names(result.subtitles, tree.root()), std::vector<std::string>{"loose.srt"});
}

TEST(SupportedFiles, OrderOfAddressesComparesParentsThenNames) {
  auto u = [](const char* p) { return QUrl::fromLocalFile(p); };
  EXPECT_TRUE(Util::parentDirectoryOrder(u("/m/ep2.mkv"), u("/m/ep10.mkv")));
  EXPECT_FALSE(Util::parentDirectoryOrder(u("/m/ep10.mkv"), u("/m/ep2.mkv")));
  EXPECT_TRUE(Util::parentDirectoryOrder(u("/m/B/z.mp4"), u("/m/a/a.mp4"))) << "parents compare by character code";
  EXPECT_TRUE(Util::parentDirectoryOrder(u("/m/a.mp4"), u("/m/B.mp4"))) << "names compare without case";
  EXPECT_FALSE(Util::parentDirectoryOrder(u("/m/a.mp4"), u("/m/a.mp4")));
  EXPECT_TRUE(Util::parentDirectoryOrder(u("/m/s1e9.mkv"), u("/m/s01e10.mkv")));
  EXPECT_TRUE(Util::parentDirectoryOrder(u("/m/ep.mkv"), u("/m/ep1.mkv")));
}
