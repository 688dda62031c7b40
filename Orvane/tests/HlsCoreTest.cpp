// The HLS demuxer's parts on their own: URL resolution and what may be fetched, playlist parsing and the local
// playlist, AES-128 decryption with its padding, and the private cache folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/aes.h>
#include <libavutil/mem.h>
}

#include "hls/HlsCache.h"
#include "hls/HlsDemuxer.h"
#include "hls/HlsDecryptor.h"
#include "hls/HlsLocalPlaylist.h"
#include "hls/HlsPlaylist.h"
#include "hls/HlsUrl.h"
#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

namespace fs = std::filesystem;

TEST(HlsUrl, ResolvesReferencesAsRfc3986Says)
{
    const std::string base = "http://a/b/c/d;p?q";
    const std::pair<const char*, const char*> cases[] = {
        {"g", "http://a/b/c/g"},        {"./g", "http://a/b/c/g"},         {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},           {"//g", "http://g"},               {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},    {"#s", "http://a/b/c/d;p?q#s"},    {"g#s", "http://a/b/c/g#s"},
        {";x", "http://a/b/c/;x"},      {"", "http://a/b/c/d;p?q"},        {".", "http://a/b/c/"},
        {"..", "http://a/b/"},          {"../g", "http://a/b/g"},          {"../..", "http://a/"},
        {"../../../g", "http://a/g"},   {"/./g", "http://a/g"},            {"g/../h", "http://a/b/c/h"},
        {"g;x=1/../y", "http://a/b/c/y"}, {"https://x/y", "https://x/y"},
    };
    for (const auto& [ref, want] : cases)
        EXPECT_EQ(HlsResolveUrl(base, ref), want) << ref;
    // The playlist's own cases: relative, absolute path, and a full URL kept as it is.
    const std::string list = "https://host:8443/a/b/list.m3u8?token=1";
    EXPECT_EQ(HlsResolveUrl(list, "seg/1.ts"), "https://host:8443/a/b/seg/1.ts");
    EXPECT_EQ(HlsResolveUrl(list, "/hls/1.ts"), "https://host:8443/hls/1.ts");
    EXPECT_EQ(HlsResolveUrl(list, "http://other/x.ts"), "http://other/x.ts");
    // A reference that merely contains "http" is still relative; one with another scheme stays that scheme.
    EXPECT_EQ(HlsResolveUrl(list, "httpseg.ts"), "https://host:8443/a/b/httpseg.ts");
    EXPECT_EQ(HlsResolveUrl(list, "file:///etc/passwd#http"), "file:///etc/passwd#http");
    EXPECT_EQ(HlsResolveUrl("relative/list.m3u8", "a.ts"), "");
}

TEST(HlsUrl, OnlyAbsoluteHttpAndHttpsAreFetched)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080/a.ts", true},
        {"HTTPS://example.org/a.ts", true},
        {"http://user:pw@host/a.ts", true},
        {"file:///etc/passwd#http", false},
        {"ftp://127.0.0.1/a.ts", false},
        {"data:text/plain,abc", false},
        {"http:/a.ts", false},
        {"http:///a.ts", false},
        {"http://host/a b.ts", false},
        {"gopher://host/", false},
        {"/local/a.ts", false},
        {"crypto+http://host/a.ts", false},
    };
    for (const auto& [url, want] : cases)
        EXPECT_EQ(HlsIsFetchableUrl(url), want) << url;
}

TEST(HlsUrl, WhichUrlsGoToTheHlsDemuxer)
{
    zqtest::TempDir dir;
    const std::string local = dir.write("local.m3u8", "#EXTM3U\n");
    const std::pair<std::string, bool> cases[] = {
        {"http://h/live/index.m3u8", true},
        {"http://h/index.m3u8?token=abc", true},
        {".m3u8?x", false},
        {"http://h/index.mp4", false},
        {"http://h/index.m3u8.mp4", false},
        {local, false},  // a readable local file goes to the other openers
    };
    for (const auto& [url, want] : cases)
        EXPECT_EQ(HlsUrlWanted(url), want) << url;
}

TEST(HlsPlaylist, MediaPlaylistSegmentsTimesAndTags)
{
    const std::string text =
        "#EXTM3U\r\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:7\n"
        "#EXT-X-KEY:METHOD=AES-128,URI=\"keys/k1.bin?t=1\",IV=0x000102030405060708090a0b0c0d0e0f\n"
        "#EXTINF:10.000,\nseg/1.ts\n"
        "#EXTINF:10.0009,title\n#EXT-X-BYTERANGE:1000@50\nall.ts\n"
        "#EXT-X-BYTERANGE:500\n#EXTINF:10,\nall.ts\n"
        "#EXT-X-DISCONTINUITY\n#EXT-X-KEY:METHOD=NONE\n"
        "#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"720@0\"\n#EXTINF:nan,\n/abs/4.m4s\n"
        "#EXT-X-ENDLIST\n";
    const HlsPlaylist p = ParseHlsPlaylist(text, "http://h/a/b/list.m3u8");
    EXPECT_FALSE(p.master);
    EXPECT_TRUE(p.endList);
    EXPECT_EQ(p.targetDurationMs, 10000);
    ASSERT_EQ(p.segments.size(), 4u);
    EXPECT_EQ(p.totalDurationMs, 30000);
    const auto& s = p.segments;
    EXPECT_EQ(s[0].uri, "http://h/a/b/seg/1.ts");
    EXPECT_EQ(s[0].sequence, 7);
    EXPECT_EQ(s[0].durationMs, 10000);
    EXPECT_EQ(s[0].key.method, "AES-128");
    EXPECT_EQ(s[0].key.uri, "http://h/a/b/keys/k1.bin?t=1");
    ASSERT_TRUE(s[0].key.hasIv);
    EXPECT_EQ(s[0].key.iv[0], 0x00);
    EXPECT_EQ(s[0].key.iv[15], 0x0f);
    EXPECT_EQ(s[1].durationMs, 10000);  // whole milliseconds, cut
    EXPECT_EQ(s[1].rangeOffset, 50);
    EXPECT_EQ(s[1].rangeLength, 1000);
    EXPECT_EQ(s[2].rangeOffset, 1050);  // a range without offset follows the previous one of the same URI
    EXPECT_EQ(s[2].rangeLength, 500);
    EXPECT_EQ(s[2].key.method, "AES-128");
    EXPECT_TRUE(s[3].discontinuity);
    EXPECT_EQ(s[3].key.method, "NONE");
    EXPECT_EQ(s[3].mapUri, "http://h/a/b/init.mp4");
    EXPECT_EQ(s[3].mapOffset, 0);
    EXPECT_EQ(s[3].mapLength, 720);
    EXPECT_EQ(s[3].durationMs, 0);  // a duration that is no number counts as none
    EXPECT_EQ(s[3].uri, "http://h/abs/4.m4s");
    EXPECT_EQ(s[3].sequence, 10);
}

TEST(HlsPlaylist, LiveAndMasterPlaylists)
{
    const HlsPlaylist live = ParseHlsPlaylist("#EXTM3U\n#EXTINF:10,\na.ts\n", "http://h/l.m3u8");
    EXPECT_FALSE(live.endList);
    EXPECT_EQ(live.segments.size(), 1u);

    const HlsPlaylist master = ParseHlsPlaylist(
        "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1280000,CODECS=\"avc1.4d401f,mp4a.40.2\"\nlow/index.m3u8\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=2560000\nhttp://cdn/high.m3u8\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=1\nfile:///etc/passwd\n",
        "http://h/m/master.m3u8");
    EXPECT_TRUE(master.master);
    ASSERT_EQ(master.variants.size(), 3u);
    EXPECT_EQ(master.variants[0].uri, "http://h/m/low/index.m3u8");
    EXPECT_EQ(master.variants[0].bandwidth, 1280000);
    // The last variant that may be fetched is played.
    const HlsVariant* chosen = ChooseHlsVariant(master);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->uri, "http://cdn/high.m3u8");
}

TEST(HlsPlaylist, LocalPlaylistNamesLocalFilesOnly)
{
    const std::string text = BuildLocalHlsPlaylist({{10000, "1.ts"}, {10000, "2.ts"}, {9500, "3.ts"}});
    EXPECT_EQ(text,
              "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n"
              "#EXTINF:10.000,\n1.ts\n#EXTINF:10.000,\n2.ts\n#EXTINF:9.500,\n3.ts\n#EXT-X-ENDLIST\n");
    EXPECT_EQ(text.find("URI="), std::string::npos);
}

namespace {

std::vector<uint8_t> encrypt(const std::vector<uint8_t>& plain, const uint8_t key[16], const uint8_t ivIn[16])
{
    std::vector<uint8_t> padded = plain;
    const uint8_t pad = static_cast<uint8_t>(16 - plain.size() % 16);
    padded.insert(padded.end(), pad, pad);
    std::vector<uint8_t> out(padded.size());
    AVAES* aes = av_aes_alloc();
    av_aes_init(aes, key, 128, 0);
    uint8_t iv[16];
    std::memcpy(iv, ivIn, 16);
    av_aes_crypt(aes, out.data(), padded.data(), static_cast<int>(padded.size() / 16), iv, 0);
    av_free(aes);
    return out;
}

}  // namespace

TEST(HlsDecryptor, DecryptsInPiecesAndRemovesPadding)
{
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t iv[16];
    HlsDecryptor::sequenceIv(0x0102, iv);
    EXPECT_EQ(iv[14], 0x01);
    EXPECT_EQ(iv[15], 0x02);
    EXPECT_EQ(iv[0], 0);
    for (size_t size : {0u, 1u, 15u, 16u, 17u, 188u * 7, 4096u}) {
        std::vector<uint8_t> plain(size);
        for (size_t i = 0; i < size; ++i)
            plain[i] = static_cast<uint8_t>(i * 7 + 3);
        const std::vector<uint8_t> cipher = encrypt(plain, key, iv);
        HlsDecryptor decryptor(key, iv);
        std::vector<uint8_t> out;
        // Pieces that do not fall on block edges.
        for (size_t at = 0; at < cipher.size(); at += 5)
            decryptor.feed(cipher.data() + at, std::min<size_t>(5, cipher.size() - at), out);
        EXPECT_TRUE(decryptor.finish(out)) << size;
        EXPECT_EQ(out, plain) << size;
    }
    // The wrong key leaves padding that does not check out, and says so.
    std::vector<uint8_t> plain(1000, 0x47);
    const std::vector<uint8_t> cipher = encrypt(plain, key, iv);
    uint8_t wrong[16];
    std::memcpy(wrong, key, 16);
    wrong[0] ^= 0xff;
    int refused = 0;
    for (int trial = 0; trial < 4; ++trial) {
        wrong[1] = static_cast<uint8_t>(trial);
        HlsDecryptor decryptor(wrong, iv);
        std::vector<uint8_t> out;
        decryptor.feed(cipher.data(), cipher.size(), out);
        refused += decryptor.finish(out) ? 0 : 1;
    }
    EXPECT_GE(refused, 3);
    // Cipher text cut inside a block is refused too.
    HlsDecryptor cut(key, iv);
    std::vector<uint8_t> out;
    cut.feed(cipher.data(), cipher.size() - 3, out);
    EXPECT_FALSE(cut.finish(out));
}

TEST(HlsCache, PrivateFoldersAndFilesUnderTheXdgCache)
{
    zqtest::TempDir home;
    ::setenv("XDG_CACHE_HOME", home.str().c_str(), 1);
    const std::string root = HlsCacheDir::userRoot();
    ::unsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(root, home.str() + "/orvane/hls/");
    struct stat st {};
    ASSERT_EQ(::stat(root.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    HlsCacheDir dir;
    ASSERT_TRUE(dir.create(root, "http://h/a.m3u8"));
    EXPECT_EQ(dir.path().rfind(root + "cc1cc9ddd6d97793b70120fb4f9c0ed4-", 0), 0u) << dir.path();
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const int fd = dir.openForWrite("1.ts");
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::stat((dir.path() + "1.ts").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_LT(dir.openForWrite("../escape.ts"), 0);

    // A link planted in the folder is neither followed for writing nor by the clean-up.
    zqtest::TempDir outside;
    const std::string victim = outside.write("keep/precious.txt", "data");
    fs::create_symlink(outside.path() / "keep", dir.path() + "linked");
    fs::create_symlink(victim, dir.path() + "2.ts");
    EXPECT_LT(dir.openForWrite("2.ts"), 0);
    const std::string path = dir.path();
    dir.removeAll();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(zqtest::TempDir::read(victim), "data");

    // A folder left by a process that is gone is swept; this process's own stays.
    const std::string stale = root + std::string(32, 'a') + "-999999999-XXXXXX";
    fs::create_directories(stale);
    HlsCacheDir mine;
    ASSERT_TRUE(mine.create(root, "http://h/b.m3u8"));
    HlsCacheDir::sweepStale(root);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(mine.path()));
    mine.removeAll();
}

TEST(HlsCache, AnExistingRootMustBeThisUsersRealFolder)
{
    zqtest::TempDir home;
    zqtest::TempDir elsewhere;
    fs::create_directories(home.path() / "orvane");
    // The hls level is a link to another folder: refused rather than used.
    fs::create_directory_symlink(elsewhere.path(), home.path() / "orvane" / "hls");
    ::setenv("XDG_CACHE_HOME", home.str().c_str(), 1);
    EXPECT_EQ(HlsCacheDir::userRoot(), "");
    ::unsetenv("XDG_CACHE_HOME");
}

namespace {

struct Served {
    zqtest::LoopbackHttpServer server;
    explicit Served(const std::string& folder)
    {
        for (const auto& entry : fs::directory_iterator(zqtest::mediaPath(folder)))
            server.serveFile("/" + folder + "/" + entry.path().filename().string(), entry.path().string(),
                             "application/octet-stream");
    }
};

std::vector<std::string> segmentFiles(const std::string& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".ts" || entry.path().extension() == ".mp4")
            out.push_back(entry.path().filename().string());
    return out;
}

bool fileHolds(const fs::path& path, const std::string& needle)
{
    return zqtest::TempDir::read(path).find(needle) != std::string::npos;
}

}  // namespace

// Read straight through the demuxer with a cache that may hold almost nothing: segments behind the reader
// leave the disk and none is fetched far ahead, every packet still comes, and the key is nowhere on disk.
TEST(HlsDemuxerCache, BoundedCacheAndNoKeyOnDisk)
{
    zqtest::TempDir home;
    ::setenv("XDG_CACHE_HOME", home.str().c_str(), 1);
    const std::string root = HlsCacheDir::userRoot();
    ::unsetenv("XDG_CACHE_HOME");
    ASSERT_FALSE(root.empty());
    Served served("hls_aes");
    HlsLimits limits;
    limits.maxCacheBytes = 1;
    auto* hls = new HlsDemuxer(nullptr, nullptr, limits);
    HlsDemuxerCallback callback;
    AVFormatContext* context = hls->open(served.server.url("/hls_aes/index.m3u8").c_str(), root, &callback);
    ASSERT_NE(context, nullptr);
    const std::string dir = hls->cacheDir();
    const std::string key = zqtest::TempDir::read(zqtest::mediaPath("hls_aes") + "/key.bin");
    ASSERT_EQ(key.size(), 16u);
    AVPacket* packet = av_packet_alloc();
    int video = 0;
    size_t most = 0;
    while (av_read_frame(context, packet) >= 0) {
        if (context->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            ++video;
        av_packet_unref(packet);
        most = std::max(most, segmentFiles(dir).size());
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_FALSE(fileHolds(entry.path(), key)) << entry.path();
    }
    av_packet_free(&packet);
    EXPECT_EQ(video, 100);
    EXPECT_TRUE(hls->eofReached());
    // Only the segment being read is ever on disk.
    EXPECT_LE(most, 1u);
    avformat_close_input(&context);
    hls->release();
    EXPECT_FALSE(fs::exists(dir));
}

TEST(HlsLocalPlaylist, ASelfNamingMasterIsRefusedAndAMediaFileIsLeftAlone)
{
    zqtest::TempDir dir;
    std::ofstream((dir / "self.m3u8").string()) << "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1000\nself.m3u8\n";
    EXPECT_FALSE(CheckLocalHlsPlaylist((dir / "self.m3u8").string()).empty());
    EXPECT_TRUE(CheckLocalHlsPlaylist(zqtest::mediaPath("h264_aac.mp4")).empty());
    EXPECT_TRUE(CheckLocalHlsPlaylist(zqtest::mediaPath("hls_vod/index.m3u8")).empty());
}
