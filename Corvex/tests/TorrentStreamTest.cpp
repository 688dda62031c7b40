// Torrent files read while they download: the engine's file streams, and the decoder playing
// "torrent://<hash>/<index>" through its torrent plug-in, against a seeder of our own in a private
// network namespace whose upload is capped at 4 MiB/s.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <thread>

#include "Corvex/AppleCorvex.h"
#include "Corvex/AppleQuillet.h"
#include "Corvex/CXHeadlessRenderView.h"
#include "Corvex/CXMainQueue.h"
#include "Corvex/CXRunLoop.h"
#include "PlaybackHost.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/TempDir.h"
#include "zqtest/TorrentSeeder.h"

using namespace Corvex;
using namespace zq::md;
namespace fs = std::filesystem;

namespace {

bool g_inNamespace = false;
constexpr int kSeedRate = 4 * 1024 * 1024;
// The movie: 64 s at 25 pictures a second, about 200 MB, its index (moov) after the media.
constexpr int kMovieFrames = 1600;

using zqtest::randomBytes;

QuilletSettings loopbackSettings(const std::string& peer) {
  QuilletSettings settings;
  settings.listenInterfaces = "127.0.0.1:0";
  settings.enableDht = settings.enableLsd = settings.enableUpnp = settings.enableNatpmp = false;
  settings.enableUtp = false;
  settings.staticPeers = {peer};
  settings.allowLocalPeers = true;
  settings.tickIntervalMs = 100;
  settings.minReconnectSeconds = 1;
  return settings;
}

std::shared_ptr<AppleQuillet> startEngine(const std::string& folder, const std::string& peer) {
  auto quillet = std::make_shared<AppleQuillet>();
  quillet->setSettings(loopbackSettings(peer));
  quillet->setResumePath(folder + "/resume");
  quillet->setDid("test", 1);
  EXPECT_TRUE(quillet->start());
  return quillet;
}

void selectAll(AppleQuillet& quillet, const std::string& hash, int files) {
  std::vector<BTFileDownloadType> types;
  for (int i = 0; i < files; ++i) {
    BTFileDownloadType t;
    t.setFileindex(i);
    t.setDownloadtype(4);
    types.push_back(t);
  }
  quillet.setFiledownloadType(hash, types);
}

// A read on its own thread, so that the test can end it.
struct BlockedRead {
  std::atomic<bool> interrupt{false};
  std::future<int64_t> result;
  char byte = 0;
  static int64_t check(void* context) {
    return static_cast<BlockedRead*>(context)->interrupt ? int64_t{kQuilletReadInterrupted} : int64_t{0};
  }
  void start(QuilletFileStream& stream, int64_t offset) {
    result = std::async(std::launch::async, [this, &stream, offset] {
      return stream.read(offset, &byte, 1, QuilletReadControl{&BlockedRead::check, this});
    });
  }
  bool stillWaiting() { return result.wait_for(std::chrono::milliseconds(300)) == std::future_status::timeout; }
  // A generous bound against a hang, not a measure of speed.
  std::optional<int64_t> ended() {
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return std::nullopt;
    return result.get();
  }
};

class TorrentStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_inNamespace) GTEST_SKIP() << "no private network namespace here";
    seeder = std::make_unique<zqtest::TorrentSeeder>();
  }
  zqtest::TempDir tmp;
  std::unique_ptr<zqtest::TorrentSeeder> seeder;
};

TEST_F(TorrentStreamTest, StreamReadsTheFileAndKnowsItsGeometry) {
  const std::vector<zqtest::TorrentEntry> entries{{{"a.bin"}, randomBytes(300000, 1), {}},
                                                  {{"b.bin"}, randomBytes(1500000, 2), {}}};
  const auto torrent = zqtest::writeTorrentFile(tmp.str() + "/t.torrent", "pack", entries, 65536);
  ASSERT_TRUE(seeder->seed(torrent, entries, tmp.str() + "/seed"));
  auto quillet = startEngine(tmp.str(), seeder->endpoint());
  const auto hash = quillet->addTorrent(torrent.path, tmp.str() + "/save");
  ASSERT_TRUE(hash);
  selectAll(*quillet, *hash, 2);

  // A .torrent file that was never added reads too; a file that is none does not.
  const auto other = zqtest::writeTorrentFile(tmp.str() + "/other.torrent", "other.bin", {{{}, "abc", {}}});
  const auto unadded = quillet->getTorrentInfo(other.path);
  ASSERT_NE(unadded, nullptr);
  EXPECT_EQ(unadded->btHash, other.hash);
  EXPECT_EQ(unadded->size, 3);
  EXPECT_EQ(quillet->getTorrentInfo(tmp.write("not.torrent", "plain text")), nullptr);
  EXPECT_EQ(quillet->openFileStream(other.hash, 0), nullptr);

  EXPECT_EQ(quillet->openFileStream(*hash, 2), nullptr);
  EXPECT_EQ(quillet->openFileStream(*hash, -1), nullptr);
  EXPECT_EQ(quillet->openFileStream(std::string(40, 'a'), 0), nullptr);
  // The second file starts inside a piece the first one shares; any case of the hash finds it.
  std::string upper = *hash;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto stream = quillet->openFileStream(upper, 1);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->size(), 1500000);
  EXPECT_EQ(stream->name(), "pack/b.bin");

  // Reads from the end backwards, then a jump into the middle, then on to the end.
  std::string got(1500000, '\0');
  const QuilletReadControl none{};
  for (const int64_t at : {int64_t(1400000), int64_t(700000), int64_t(0)}) {
    int64_t offset = at;
    const int64_t stop = at == 0 ? 700000 : (at == 700000 ? 1400000 : 1500000);
    while (offset < stop) {
      const int64_t n = stream->read(offset, got.data() + offset, std::min<int64_t>(40000, stop - offset), none);
      ASSERT_GT(n, 0) << "at " << offset;
      offset += n;
    }
  }
  EXPECT_TRUE(got == entries[1].contents);
  char byte = 0;
  EXPECT_EQ(stream->read(1500000, &byte, 1, none), 0);
  EXPECT_EQ(stream->read(2000000, &byte, 1, none), 0);
  EXPECT_TRUE(stream->have(0, 1500000));
  EXPECT_FALSE(stream->have(1, 1500000));
  EXPECT_EQ(stream->ranges(), (std::vector<std::pair<int64_t, int64_t>>{{0, 1500000}}));
  quillet->stop();
  EXPECT_EQ(stream->read(0, &byte, 1, none), kQuilletReadGone);
  EXPECT_EQ(quillet->openFileStream(*hash, 1), nullptr);
}

TEST_F(TorrentStreamTest, WaitingReadEndsOnCancelInterruptRemovalAndStop) {
  // Nobody seeds this torrent: every read waits.
  const std::vector<zqtest::TorrentEntry> entries{{{}, randomBytes(500000, 3), {}}};
  const auto torrent = zqtest::writeTorrentFile(tmp.str() + "/lonely.torrent", "lonely.bin", entries, 65536);
  auto quillet = startEngine(tmp.str(), seeder->endpoint());
  const auto hash = quillet->addTorrent(torrent.path, tmp.str() + "/save");
  ASSERT_TRUE(hash);
  selectAll(*quillet, *hash, 1);
  auto stream = quillet->openFileStream(*hash, 0);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->ranges().empty());
  EXPECT_FALSE(stream->have(0, 1));

  // No read waits yet: there is no progress to tell; while one waits, nothing of its piece has come.
  EXPECT_EQ(quillet->streamWaitPercent(*hash, 0), std::nullopt);
  BlockedRead cancelled;
  cancelled.start(*stream, 1000);
  ASSERT_TRUE(cancelled.stillWaiting());
  EXPECT_EQ(quillet->streamWaitPercent(*hash, 0), std::optional<int>(0));
  EXPECT_EQ(quillet->streamWaitPercent(*hash, 1), std::nullopt);
  stream->cancel();
  EXPECT_EQ(cancelled.ended(), kQuilletReadCancelled);
  EXPECT_EQ(quillet->streamWaitPercent(*hash, 0), std::nullopt);

  BlockedRead interrupted;
  interrupted.start(*stream, 400000);
  ASSERT_TRUE(interrupted.stillWaiting());
  interrupted.interrupt = true;
  EXPECT_EQ(interrupted.ended(), kQuilletReadInterrupted);

  BlockedRead removed;
  removed.start(*stream, 0);
  ASSERT_TRUE(removed.stillWaiting());
  quillet->delTorrent(*hash, true);
  EXPECT_EQ(removed.ended(), kQuilletReadGone);

  // A second torrent's read ends when the engine stops.
  const auto again = quillet->addTorrent(torrent.path, tmp.str() + "/save");
  ASSERT_TRUE(again);
  auto next = quillet->openFileStream(*again, 0);
  ASSERT_NE(next, nullptr);
  BlockedRead stopped;
  stopped.start(*next, 0);
  ASSERT_TRUE(stopped.stillWaiting());
  quillet->stop();
  EXPECT_EQ(stopped.ended(), kQuilletReadGone);
}

int64_t bytesHeld(QuilletFileStream& stream) {
  int64_t sum = 0;
  for (const auto& [begin, end] : stream.ranges()) sum += end - begin;
  return sum;
}

// A player reading a file from its start to its end, on its own thread, until it is told to give up.
struct SequentialReader {
  std::atomic<int64_t> position{0};
  std::atomic<bool> giveUp{false};
  std::string got;
  std::thread thread;
  static int64_t check(void* context) {
    return static_cast<SequentialReader*>(context)->giveUp ? int64_t{kQuilletReadInterrupted} : int64_t{0};
  }
  void start(QuilletFileStream& stream) {
    got.assign(static_cast<size_t>(stream.size()), '\0');
    thread = std::thread([this, &stream] {
      while (position < stream.size()) {
        const int64_t at = position;
        const int64_t n = stream.read(at, got.data() + at, std::min<int64_t>(16384, stream.size() - at),
                                      QuilletReadControl{&SequentialReader::check, this});
        if (n <= 0) return;
        position = at + n;
      }
    });
  }
  void stop() {
    giveUp = true;
    if (thread.joinable()) thread.join();
  }
  ~SequentialReader() { stop(); }
};

TEST_F(TorrentStreamTest, ADeselectedFileFetchesNothingMoreWhileItsStreamReadsAndResumesWhenSelectedAgain) {
  const std::vector<zqtest::TorrentEntry> entries{{{"a.bin"}, randomBytes(6 << 20, 5), {}},
                                                  {{"b.bin"}, randomBytes(1 << 20, 6), {}},
                                                  {{"c.bin"}, randomBytes(1 << 20, 7), {}}};
  const auto torrent = zqtest::writeTorrentFile(tmp.str() + "/three.torrent", "three", entries, 65536);
  ASSERT_TRUE(seeder->seed(torrent, entries, tmp.str() + "/seed"));
  seeder->setUploadRateLimit(256 * 1024);
  auto quillet = startEngine(tmp.str(), seeder->endpoint());
  const auto hash = quillet->addTorrent(torrent.path, tmp.str() + "/save");
  ASSERT_TRUE(hash);
  const auto select = [&](std::initializer_list<int> wanted) {
    std::vector<BTFileDownloadType> types;
    for (int i = 0; i < 3; ++i) {
      BTFileDownloadType t;
      t.setFileindex(i);
      t.setDownloadtype(std::find(wanted.begin(), wanted.end(), i) != wanted.end() ? 4 : 0);
      types.push_back(t);
    }
    quillet->setFiledownloadType(*hash, types);
  };
  const auto waitUntil = [](const std::function<bool()>& done) {
    for (int i = 0; i < 6000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
  };
  select({0, 1});
  auto a = quillet->openFileStream(*hash, 0);
  ASSERT_NE(a, nullptr);
  SequentialReader reader;
  reader.start(*a);
  ASSERT_TRUE(waitUntil([&] { return reader.position >= 512 * 1024; }));

  // Only b stays selected, while the reader of a goes on asking for more of it.
  select({1});
  const int64_t heldAtDeselect = bytesHeld(*a);
  ASSERT_LT(heldAtDeselect, 2 << 20);
  auto b = quillet->openFileStream(*hash, 1);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(waitUntil([&] { return b->have(0, b->size()); }));
  // The seeder answers requests in order: what was asked for a before the deselection is in by now.
  const int64_t heldAfterB = bytesHeld(*a);
  EXPECT_LT(heldAfterB - heldAtDeselect, 3 << 19) << "held " << heldAtDeselect << " at the deselection";
  // From here on nothing of a arrives, however long its reader waits: c downloads meanwhile.
  select({1, 2});
  auto c = quillet->openFileStream(*hash, 2);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(waitUntil([&] { return c->have(0, c->size()); }));
  EXPECT_EQ(bytesHeld(*a), heldAfterB);
  EXPECT_LT(reader.position, a->size());
  EXPECT_LE(reader.position, heldAfterB);

  // Selected again, it downloads and the reader reads it to its end, byte for byte.
  seeder->setUploadRateLimit(kSeedRate);
  select({0, 1, 2});
  ASSERT_TRUE(waitUntil([&] { return reader.position == a->size(); })) << reader.position;
  reader.stop();
  EXPECT_TRUE(reader.got == entries[0].contents);
  quillet->stop();
}

// The movie is made once for the suite; each test downloads it afresh.
class TorrentPlaybackTest : public PlaybackTest {
 protected:
  static void SetUpTestSuite() {
    if (!g_inNamespace) return;
    media = new zqtest::TempDir;
    const std::string path = media->str() + "/movie.mp4";
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i 'testsrc2=size=1280x720:rate=25,noise=alls=30:allf=t' "
        "-f lavfi -i 'sine=frequency=440:sample_rate=48000' -t 64 -c:v libx264 -preset ultrafast -g 50 "
        "-b:v 30M -minrate 30M -maxrate 30M -bufsize 8M -c:a aac -b:a 128k '" + path + "'";
    if (std::system(command.c_str()) != 0) return;
    entries = new std::vector<zqtest::TorrentEntry>{{{"movie.mp4"}, zqtest::TempDir::read(path), {}},
                                                     {{"readme.txt"}, "a torrent of two files", {}}};
    fs::remove(path);
    torrent = new zqtest::TorrentFile(
        zqtest::writeTorrentFile(media->str() + "/movie.torrent", "movie", *entries, 256 * 1024));
  }
  static void TearDownTestSuite() {
    delete torrent;
    delete entries;
    delete media;
    torrent = nullptr;
    entries = nullptr;
    media = nullptr;
  }
  void SetUp() override {
    if (!g_inNamespace) GTEST_SKIP() << "no private network namespace here";
    ASSERT_NE(torrent, nullptr) << "the movie could not be made";
    PlaybackTest::SetUp();
    seeder = std::make_unique<zqtest::TorrentSeeder>();
    ASSERT_TRUE(seeder->seed(*torrent, *entries, tmp.str() + "/seed"));
    seeder->setUploadRateLimit(kSeedRate);
    quillet = startEngine(tmp.str(), seeder->endpoint());
    const auto hash = quillet->addTorrent(torrent->path, tmp.str() + "/save");
    ASSERT_TRUE(hash);
    selectAll(*quillet, *hash, 2);
    url = "torrent://" + *hash + "/0";
  }
  void TearDown() override {
    PlaybackTest::TearDown();
    if (quillet) quillet->stop();
  }
  void makeStreamingDecoder() {
    makeDecoder();
    decoder->setUserPointer(kQuilletStreamsKey, static_cast<QuilletStreams*>(quillet.get()));
  }

  static zqtest::TempDir* media;
  static std::vector<zqtest::TorrentEntry>* entries;
  static zqtest::TorrentFile* torrent;
  zqtest::TempDir tmp;
  std::unique_ptr<zqtest::TorrentSeeder> seeder;
  std::shared_ptr<AppleQuillet> quillet;
  std::string url;
};
zqtest::TempDir* TorrentPlaybackTest::media = nullptr;
std::vector<zqtest::TorrentEntry>* TorrentPlaybackTest::entries = nullptr;
zqtest::TorrentFile* TorrentPlaybackTest::torrent = nullptr;

TEST_F(TorrentPlaybackTest, MovieWithItsIndexAtTheEndPlaysToItsEndWithEveryFrame) {
  makeStreamingDecoder();
  open(url);
  ASSERT_EQ(openResult(), 1);
  const auto frames = pullUntil([&] { return recorder.count(MDT_PlayEnded) > 0; }, std::chrono::seconds(240));
  ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
  EXPECT_EQ(recorder.count(MDT_PlayFailed), 0u);
  ASSERT_EQ(frames.size(), static_cast<size_t>(kMovieFrames));
  for (size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i].pts, static_cast<int64_t>(i) * 40) << "picture " << i;
    EXPECT_EQ(frames[i].width, 1280);
  }
}

TEST_F(TorrentPlaybackTest, AccurateSeekToTheMiddleShowsTheTargetFrame) {
  makeStreamingDecoder();
  setInt(MDO_ENABLE_ACCURATE_SEEK, 1);
  open(url);
  ASSERT_EQ(openResult(), 1);
  decoder->seek(33010);
  int64_t first = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (first < 0 && std::chrono::steady_clock::now() < deadline) {
    takeSound(INT64_MAX / 2, true);
    PulledFrame f{};
    if (pullOne(f) && recorder.count(MDT_SeekCompleted) > 0)
      first = f.pts;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(first, 33040);
  // What follows plays on, picture after picture.
  std::vector<int64_t> next;
  while (next.size() < 30 && std::chrono::steady_clock::now() < deadline) {
    PulledFrame f{};
    takeSound(INT64_MAX / 2, true);
    if (pullOne(f))
      next.push_back(f.pts);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(next.size(), 30u);
  for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(next[i], 33080 + static_cast<int64_t>(i) * 40);
  EXPECT_EQ(recorder.count(MDT_PlayFailed), 0u);
}

TEST_F(TorrentPlaybackTest, SeekBarPicturesOfATorrentStreamAreMade) {
  makeStreamingDecoder();
  open(url);
  ASSERT_EQ(openResult(), 1);
  // Positions whose pieces the playback has not reached: the extractor's own stream fetches them.
  for (const int64_t at : {int64_t(40000), int64_t(12000)}) {
    const size_t before = recorder.count(MDT_VideoThumbnail);
    RequestVideoThumbnail request{};
    request.pts = at;
    request.width = 160;
    request.height = 90;
    request.keep = 1;
    ASSERT_TRUE(decoder->setOption(MDO_REQUEST_VIDEO_THUMBNAIL, &request, sizeof(request)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (recorder.count(MDT_VideoThumbnail) == before && std::chrono::steady_clock::now() < deadline) {
      takeSound(INT64_MAX / 2, true);
      PulledFrame f{};
      if (!pullOne(f)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(recorder.count(MDT_VideoThumbnail), before + 1) << "a picture at " << at << " ms";
  }
  EXPECT_EQ(recorder.count(MDT_PlayFailed), 0u);
}

struct Ends : CorvexEventDelegator {
  int failed = 0;
  int pictures = 0;
  void onPlayFailed() override { ++failed; }
  void didRequestPlaylistThumbnail(const std::string&, int64_t, const CXImagePtr& image) override {
    if (image) ++pictures;
  }
};

TEST_F(TorrentPlaybackTest, PlaybackEngineOpensTorrentStreamsOnceItHasTheTorrentEngine) {
  CXRunLoop loop;
  loop.install();
  auto view = CXHeadlessRenderView::create(320, 240, &loop);
  ASSERT_NE(view, nullptr) << "no headless EGL context";
  auto ends = std::make_shared<Ends>();
  {
    // Without the torrent engine the stream cannot open.
    auto engine = AppleCorvex::create();
    engine->setEventHandler(ends);
    engine->play(url, view);
    EXPECT_TRUE(loop.runUntil([&] { return ends->failed > 0; }, std::chrono::milliseconds(30000)));
    engine->stop();
  }
  auto engine = AppleCorvex::create();
  engine->setEventHandler(ends);
  engine->setQuillet(quillet);
  engine->play(url, view);
  EXPECT_TRUE(loop.runUntil([&] { return engine->playbackStats().firstFrameShownAt != 0; }, std::chrono::milliseconds(60000)));
  EXPECT_EQ(ends->failed, 1);
  // A playlist picture of the torrent stream, from a decoder of its own, comes through the same engine.
  engine->requestPlaylistThumbnail(url, 20000);
  EXPECT_TRUE(loop.runUntil([&] { return ends->pictures > 0; }, std::chrono::milliseconds(60000)));
  engine->stop();
  engine.reset();
  loop.runFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(AppleCorvex::waitForReleases(20000));
  loop.drain();
  setMainQueue(nullptr);
}

TEST_F(TorrentPlaybackTest, ReleasingTheDecoderWhileItsReadWaitsReturns) {
  // The seeder lets nothing out: the decoder's first read waits for ever.
  seeder->setUploadRateLimit(1);
  makeStreamingDecoder();
  open(url);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(recorder.count(MDT_OpenResult), 0u);
  IOrvaneEx* releasing = decoder;
  decoder = nullptr;
  auto released = std::async(std::launch::async, [releasing] { releasing->release(); });
  EXPECT_EQ(released.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "release hung on the read";
}

TEST_F(TorrentPlaybackTest, UnknownTorrentOrIndexDoesNotOpen) {
  makeStreamingDecoder();
  for (const std::string& bad : {std::string("torrent://") + std::string(40, 'b') + "/0", url.substr(0, url.size() - 1) + "7",
                                 url.substr(0, url.size() - 1) + "x", url + "/extra"}) {
    IOrvaneEx* other = create();
    ASSERT_NE(other, nullptr);
    other->setUserPointer(kQuilletStreamsKey, static_cast<QuilletStreams*>(quillet.get()));
    PlaybackRecorder events;
    ASSERT_TRUE(other->open(bad.c_str(), &PlaybackRecorder::callback, &events));
    ASSERT_TRUE(events.waitFor(MDT_OpenResult)) << bad;
    EXPECT_LE(events.eventsOf(MDT_OpenResult).front().intValue(), 0) << bad;
    other->release();
  }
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
