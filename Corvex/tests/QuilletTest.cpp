// The torrent engine against a seeder of our own on 127.0.0.1, inside a private network namespace.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "Corvex/AppleQuillet.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/TempDir.h"
#include "zqtest/TorrentSeeder.h"

using namespace Corvex;
namespace fs = std::filesystem;

namespace {

bool g_inNamespace = false;

using zqtest::randomBytes;

class RecordingDelegator : public BTAlertDelegator {
 public:
  void onAlert(int32_t type, std::shared_ptr<BTAlertObject> alert) override {
    std::lock_guard lock(mutex_);
    if (auto s = std::dynamic_pointer_cast<BTTorrentStateAlert>(alert)) states_.push_back(*s);
    if (auto t = std::dynamic_pointer_cast<BTTorrentAlert>(alert)) {
      if (type == 45) metadata_.insert(t->btHash);
    }
    changed_.notify_all();
  }
  // The first state of the hash (since the call) that satisfies the condition; fails after a minute.
  template <class F>
  std::optional<BTTorrentStateAlert> waitState(AppleQuillet& engine, const std::string& hash, F condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < giveUp) {
      engine.queryTorrentState(hash);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::unique_lock lock(mutex_);
      for (const auto& s : states_) {
        if (s.btHash == hash && condition(s)) return s;
      }
      states_.clear();
    }
    return std::nullopt;
  }
  bool waitMetadata(const std::string& hash) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return metadata_.count(hash) > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<BTTorrentStateAlert> states_;
  std::set<std::string> metadata_;
};

struct Engine {
  std::shared_ptr<AppleQuillet> quillet = std::make_shared<AppleQuillet>();
  std::shared_ptr<RecordingDelegator> delegator = std::make_shared<RecordingDelegator>();
  Engine(const std::string& resumePath, const std::string& peer) {
    QuilletSettings settings;
    settings.listenInterfaces = "127.0.0.1:0";
    settings.enableDht = settings.enableLsd = settings.enableUpnp = settings.enableNatpmp = false;
    settings.enableUtp = false;
    settings.staticPeers = {peer};
    settings.allowLocalPeers = true;
    settings.tickIntervalMs = 100;
    settings.minReconnectSeconds = 1;
    quillet->setSettings(settings);
    quillet->setResumePath(resumePath);
    quillet->setDid("test", 1);
    quillet->setDelegator(delegator);
    EXPECT_TRUE(quillet->start());
  }
  // Finished with the given number of bytes wanted (a selection is applied asynchronously).
  std::optional<BTTorrentStateAlert> waitComplete(const std::string& hash, int64_t wanted) {
    return delegator->waitState(*quillet, hash, [wanted](const BTTorrentStateAlert& s) {
      return s.state == 5 && s.totalWantedSize == wanted && s.totalWantedDown == wanted;
    });
  }
};

std::vector<BTFileDownloadType> select(const std::vector<int>& all, const std::set<int>& chosen) {
  std::vector<BTFileDownloadType> types;
  for (int i : all) {
    BTFileDownloadType t;
    t.setFileindex(i);
    t.setDownloadtype(chosen.count(i) ? 4 : 0);
    types.push_back(t);
  }
  return types;
}

// Every path below the folder, links included, relative to it.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
    out.insert(fs::relative(it->path(), folder).string());
  }
  return out;
}

class QuilletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_inNamespace) GTEST_SKIP() << "no private network namespace here";
    seeder = std::make_unique<zqtest::TorrentSeeder>();
  }
  zqtest::TempDir tmp;
  std::unique_ptr<zqtest::TorrentSeeder> seeder;
  const std::vector<zqtest::TorrentEntry> movie{{{"video.mp4"}, randomBytes(150000, 1), {}},
                                                {{"extra", "notes.txt"}, randomBytes(20000, 2), {}}};
};

TEST_F(QuilletTest, TorrentFileAndMagnetDownloadCompletelyAndVerify) {
  const auto torrent = zqtest::writeTorrentFile(tmp.str() + "/movie.torrent", "movie", movie);
  ASSERT_TRUE(seeder->seed(torrent, movie, tmp.str() + "/seed"));
  Engine engine(tmp.str() + "/resume", seeder->endpoint());

  // The .torrent: nothing is fetched before a selection; then everything, byte for byte.
  const auto hash = engine.quillet->addTorrent(torrent.path, tmp.str() + "/save");
  ASSERT_EQ(hash, torrent.hash);
  EXPECT_EQ(engine.quillet->addTorrent(torrent.path, tmp.str() + "/elsewhere"), torrent.hash);  // idempotent
  const auto info = engine.quillet->getTorrentInfo(torrent.path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->btHash, torrent.hash);
  EXPECT_EQ(info->name, "movie");
  EXPECT_EQ(info->size, 170000);
  ASSERT_EQ(info->files.size(), 2u);
  EXPECT_EQ(info->files[0]->fileName, "movie/video.mp4");
  EXPECT_EQ(info->files[1]->fileName, "movie/extra/notes.txt");
  EXPECT_EQ(info->files[1]->fileIndex, 1);
  const auto idle = engine.delegator->waitState(*engine.quillet, *hash, [](auto&) { return true; });
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->totalWantedSize, 0);
  engine.quillet->setFiledownloadType(*hash, select({0, 1}, {0, 1}));
  const auto done = engine.waitComplete(*hash, 170000);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->eachFileDownloaded, (std::vector<int64_t>{150000, 20000}));
  EXPECT_TRUE(zqtest::TempDir::read(tmp / "save/movie/video.mp4") == movie[0].contents);
  EXPECT_TRUE(zqtest::TempDir::read(tmp / "save/movie/extra/notes.txt") == movie[1].contents);

  // The magnet of another torrent: metadata from the seeder, then only the chosen file.
  const std::vector<zqtest::TorrentEntry> show{{{"a.mkv"}, randomBytes(60000, 3), {}}, {{"b.mkv"}, randomBytes(40000, 4), {}}};
  const auto second = zqtest::writeTorrentFile(tmp.str() + "/show.torrent", "show", show);
  ASSERT_TRUE(seeder->seed(second, show, tmp.str() + "/seed"));
  std::string upper = second.magnet();
  for (size_t i = upper.size() - 40; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  EXPECT_FALSE(engine.quillet->addMagnetUri("", tmp.str() + "/save"));
  EXPECT_FALSE(engine.quillet->addMagnetUri("magnet:?dn=nothing", tmp.str() + "/save"));
  const auto magnetHash = engine.quillet->addMagnetUri(upper, tmp.str() + "/save");
  ASSERT_EQ(magnetHash, second.hash);  // the canonical text, whatever the link's case
  ASSERT_TRUE(engine.delegator->waitMetadata(second.hash));
  const auto magnetInfo = engine.quillet->getTorrentInfo(second.hash);
  ASSERT_TRUE(magnetInfo);
  EXPECT_EQ(magnetInfo->files.size(), 2u);
  engine.quillet->setFiledownloadType(second.hash, select({0, 1}, {1}));
  const auto magnetDone = engine.waitComplete(second.hash, 40000);
  ASSERT_TRUE(magnetDone);
  EXPECT_TRUE(zqtest::TempDir::read(tmp / "save/show/b.mkv") == show[1].contents);
  EXPECT_FALSE(fs::exists(tmp / "save/show/a.mkv"));

  // A magnet whose metadata never came is dropped and can come back.
  const std::string nobody = "magnet:?xt=urn:btih:" + std::string(40, 'e');
  const auto lone = engine.quillet->addMagnetUri(nobody, tmp.str() + "/save");
  ASSERT_EQ(lone, std::string(40, 'e'));
  EXPECT_FALSE(engine.quillet->getTorrentInfo(*lone));
  engine.quillet->delTorrent(*lone, true);
  EXPECT_EQ(engine.quillet->addMagnetUri(nobody, tmp.str() + "/save"), lone);
}

TEST_F(QuilletTest, PauseResumeAndARestartKeepSelectionAndPauseWithoutTheTorrentFile) {
  const auto torrent = zqtest::writeTorrentFile(tmp.str() + "/movie.torrent", "movie", movie);
  ASSERT_TRUE(seeder->seed(torrent, movie, tmp.str() + "/seed"));
  const std::string resume = tmp.str() + "/resume";
  {
    Engine engine(resume, seeder->endpoint());
    ASSERT_EQ(engine.quillet->addTorrent(torrent.path, tmp.str() + "/save"), torrent.hash);
    engine.quillet->pause(torrent.hash);
    engine.quillet->setFiledownloadType(torrent.hash, select({0, 1}, {1}));
    // Paused with the selection in place (a report from before it counts the torrent finished: nothing wanted).
    const auto paused = engine.delegator->waitState(*engine.quillet, torrent.hash,
                                                    [](auto& s) { return s.paused && s.totalWantedSize == 20000; });
    ASSERT_TRUE(paused);
    EXPECT_NE(paused->state, 5);
    engine.quillet->stop();
    engine.quillet->stop();  // a second stop does nothing
    EXPECT_FALSE(engine.quillet->addTorrent(torrent.path, tmp.str() + "/save"));
  }
  // The next launch: the .torrent file is gone, its resume data carries metadata, choice and pause.
  fs::remove(torrent.path);
  Engine engine(resume, seeder->endpoint());
  ASSERT_EQ(engine.quillet->addTorrent(torrent.path, tmp.str() + "/save"), torrent.hash);
  ASSERT_TRUE(engine.quillet->getTorrentInfo(torrent.path));
  const auto restored = engine.delegator->waitState(*engine.quillet, torrent.hash, [](auto&) { return true; });
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->paused);
  EXPECT_EQ(restored->totalWantedSize, 20000);
  engine.quillet->resume(torrent.hash);
  const auto done = engine.waitComplete(torrent.hash, 20000);
  ASSERT_TRUE(done);
  EXPECT_FALSE(done->paused);
  EXPECT_TRUE(zqtest::TempDir::read(tmp / "save/movie/extra/notes.txt") == movie[1].contents);
  EXPECT_FALSE(fs::exists(tmp / "save/movie/video.mp4"));

  // Dropping it takes its resume data and its piece store; the files stay for the caller.
  engine.quillet->delTorrent(torrent.hash, true);
  EXPECT_FALSE(engine.quillet->getTorrentInfo(torrent.hash));
  EXPECT_FALSE(fs::exists(resume + "/" + torrent.hash + ".resume"));
  EXPECT_FALSE(fs::exists(tmp / "save" / AppleQuillet::partFileName(torrent.hash)));
  EXPECT_TRUE(fs::exists(tmp / "save/movie/extra/notes.txt"));
  EXPECT_FALSE(engine.quillet->addTorrent(torrent.path, tmp.str() + "/save"));  // no metadata left anywhere
}

TEST_F(QuilletTest, MetadataThatNamesPathsOutsideTheSaveFolderNeverWritesThere) {
  struct Case {
    const char* label;
    std::string name;
    std::vector<zqtest::TorrentEntry> entries;
  };
  const std::vector<Case> cases{
      {"parent", "evil", {{{"..", "x"}, randomBytes(5000, 5), {}}, {{"ok.mp4"}, randomBytes(5000, 6), {}}}},
      {"absolute", "/etc/x", {{{}, randomBytes(5000, 7), {}}}},
      {"dot", ".", {{{"."}, randomBytes(5000, 8), {}}, {{"..", "..", "y"}, randomBytes(5000, 9), {}}}},
      {"pad", "padded",
       {{{"a.mp4"}, randomBytes(5000, 11), {}},
        {{".pad", "11384"}, std::string(11384, '\0'), {}, true},
        {{"b.mp4"}, randomBytes(5000, 12), {}}}},
      {"link", "linked",
       {{{"up"}, "", {"..", "..", ".."}}, {{"root"}, "", {"/"}}, {{"real.mp4"}, randomBytes(5000, 10), {}}}},
  };
  Engine engine(tmp.str() + "/resume", seeder->endpoint());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    zqtest::TempDir box;  // box/save is the save folder; nothing may appear beside it
    const std::string torrentPath = tmp.str() + "/" + c.label + ".torrent";
    const auto torrent = zqtest::writeTorrentFile(torrentPath, c.name, c.entries);
    ASSERT_TRUE(seeder->seed(torrent, c.entries, tmp.str() + "/seed-" + c.label));
    fs::create_directories(box / "save");
    const auto hash = engine.quillet->addTorrent(torrent.path, box.str() + "/save");
    ASSERT_TRUE(hash);
    const auto info = engine.quillet->getTorrentInfo(*hash);
    ASSERT_TRUE(info);
    std::vector<int> all;
    for (int i = 0; i < static_cast<int>(c.entries.size()); ++i) all.push_back(i);
    for (const auto& f : info->files) {
      EXPECT_TRUE(AppleQuillet::isSafeRelativePath(f->fileName)) << f->fileName;
      EXPECT_EQ(f->fileName.find(".pad"), std::string::npos) << f->fileName;
    }
    // Every entry asked for, the unsafe ones included: the engine still fetches only what is safe.
    engine.quillet->setFiledownloadType(*hash, select(all, {all.begin(), all.end()}));
    int64_t wanted = 0;
    for (const auto& f : info->files) wanted += f->fileSize;
    ASSERT_TRUE(engine.waitComplete(*hash, wanted));
    EXPECT_EQ(listing(box.path()).count("save"), 1u);
    for (const auto& entry : listing(box.path())) {
      EXPECT_TRUE(entry == "save" || entry.rfind("save/", 0) == 0) << entry;
      EXPECT_FALSE(fs::is_symlink(box / entry)) << entry;
    }
    for (const auto& f : info->files) EXPECT_TRUE(fs::exists(box / "save" / f->fileName)) << f->fileName;
    if (c.name == "padded") {
      EXPECT_EQ(info->files.size(), 2u);
      EXPECT_EQ(info->files[1]->fileIndex, 2);
      EXPECT_EQ(info->size, 10000);
    }
    engine.quillet->delTorrent(*hash, true);
  }
}

TEST_F(QuilletTest, LettingTheEngineGoInsideAnAlertEndsItsSessionSafely) {
  struct Dropper : BTAlertDelegator {
    std::mutex mutex;
    std::shared_ptr<AppleQuillet> engine;
    void onAlert(int32_t type, std::shared_ptr<BTAlertObject>) override {
      std::shared_ptr<AppleQuillet> last;
      {
        std::lock_guard lock(mutex);
        if (type == 1001) last = std::move(engine);
      }
      last.reset();  // the last owner lets go here, on the engine's own thread
    }
  };
  const auto torrent = zqtest::writeTorrentFile(tmp.str() + "/movie.torrent", "movie", movie);
  auto dropper = std::make_shared<Dropper>();
  std::weak_ptr<AppleQuillet> weak;
  {
    Engine engine(tmp.str() + "/resume", seeder->endpoint());
    engine.quillet->setDelegator(dropper);
    ASSERT_TRUE(engine.quillet->addTorrent(torrent.path, tmp.str() + "/save"));
    engine.quillet->pause(torrent.hash);
    weak = engine.quillet;
    std::lock_guard lock(dropper->mutex);
    dropper->engine = std::move(engine.quillet);
  }
  if (auto engine = weak.lock()) engine->queryTorrentState(torrent.hash);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!weak.expired() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(weak.expired());
  // The next engine finds the torrent's resume data, pause included.
  fs::remove(torrent.path);
  for (int i = 0; i < 3000 && !fs::exists(tmp / "resume" / (torrent.hash + ".resume")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Engine next(tmp.str() + "/resume", seeder->endpoint());
  ASSERT_EQ(next.quillet->addTorrent(torrent.path, tmp.str() + "/save"), torrent.hash);
  EXPECT_TRUE(next.delegator->waitState(*next.quillet, torrent.hash, [](auto& s) { return s.paused; }));
}

}  // namespace

int main(int argc, char** argv) {
  // The namespace comes first, before any thread exists.
  std::string why;
  g_inNamespace = zqtest::enterPrivateNetNamespace(&why);
  if (!g_inNamespace) fprintf(stderr, "torrent tests skipped: %s\n", why.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
