// The media-information helper through the library's export: durations and pictures of generated
// files against what ffprobe says of them, the queue rules and the failures.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "OrvaneModuleHost.h"
#include "orvane/MediaFileHelper.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

using namespace zq::md;

namespace {

std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, pipe))
            out += buf;
        pclose(pipe);
    }
    return out;
}

int64_t probeDurationMs(const std::string& path)
{
    const std::string text = commandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'");
    return text.empty() ? -1 : static_cast<int64_t>(std::stod(text) * 1000);
}

bool makeClip(const std::string& out, const std::string& args)
{
    return std::system(("ffmpeg -v error -y " + args + " '" + out + "'").c_str()) == 0;
}

struct Result {
    bool success = false;
    bool picture = false;
    int width = 0, height = 0;
    int64_t duration = 0, pts = 0;
    int retry = 0;
    int colorFormat = 0;
};

struct Collector {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::wstring, Result>> results;

    static void callback(const wchar_t* path, MediaFileSnapshot* s, void* user)
    {
        auto* self = static_cast<Collector*>(user);
        Result r;
        r.success = s->success != 0;
        r.duration = s->durationMs;
        r.retry = s->retry;
        if (s->picture) {
            r.picture = true;
            r.width = s->picture->width();
            r.height = s->picture->height();
            r.pts = s->picture->pts();
            r.colorFormat = s->picture->colorFormat();
        }
        std::lock_guard<std::mutex> lock(self->mutex);
        self->results.emplace_back(path, r);
        self->changed.notify_all();
    }
    bool waitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return results.size() >= n; });
    }
};

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class FileHelperTest : public OrvaneModuleHost {
protected:
    void SetUp() override
    {
        OrvaneModuleHost::SetUp();
        auto create = reinterpret_cast<CreateFileHelperFn>(dlsym(handle(), "CreateFileHelper"));
        ASSERT_NE(create, nullptr);
        helper = create();
        ASSERT_NE(helper, nullptr);
    }
    void TearDown() override
    {
        if (helper)
            helper->release();
        OrvaneModuleHost::TearDown();
    }
    IMediaFileHelper* helper = nullptr;
    Collector collector;
    zqtest::TempDir dir;
};

}  // namespace

struct InfoCase {
    const char* name;
    std::string args;  // ffmpeg arguments making the file; empty: a file of the test media
    int width, height;  // of the picture with the default settings; 0: no picture
    bool turned = false;  // then copied with a quarter turn in its display matrix
};

class FileHelperFiles : public FileHelperTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(FileHelperFiles, DurationAndPictureAsFfprobeSeesTheFile)
{
    const InfoCase& c = GetParam();
    std::string path = dir.str() + "/" + c.name;
    if (c.args.empty())
        path = zqtest::mediaPath(c.name);
    else if (!c.turned)
        ASSERT_TRUE(makeClip(path, c.args));
    else {
        const std::string plain = dir.str() + "/plain_" + c.name;
        ASSERT_TRUE(makeClip(plain, c.args));
        ASSERT_TRUE(makeClip(path, "-i '" + plain + "' -c copy -metadata:s:v:0 rotate=90"));
    }
    helper->initialize(&Collector::callback, &collector, L"MediaPlugin");
    const std::wstring w = wide(path);
    const wchar_t* list[] = {w.c_str()};
    helper->addFiles(list, 1);
    ASSERT_TRUE(collector.waitFor(1));
    const auto& [got, r] = collector.results[0];
    EXPECT_EQ(got, w);
    EXPECT_TRUE(r.success);
    EXPECT_NEAR(double(r.duration), double(probeDurationMs(path)), 1.0) << c.name;
    EXPECT_EQ(r.picture, c.width > 0);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    if (r.picture)
        EXPECT_EQ(r.colorFormat, VFC_RGB32);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileHelperFiles,
    ::testing::Values(
        // 4:3 fits 120x90 into the default 160x90 box, 16:9 fills it.
        InfoCase{"h264_aac.mp4", "", 120, 90},
        InfoCase{"wide.mp4", "-f lavfi -i testsrc2=size=320x180:rate=25:duration=2 -c:v libx264 -pix_fmt yuv420p", 160, 90},
        // Turned by a quarter: the picture stands upright, its sides exchanged.
        InfoCase{"turned.mp4",
                 "-f lavfi -i testsrc2=size=320x180:rate=25:duration=2 -c:v libx264 -pix_fmt yuv420p", 90, 160, true},
        InfoCase{"hevc_10bit.mkv", "", 120, 90},
        // Sound only: success with its duration and no picture.
        InfoCase{"audio_only.mp3", "", 0, 0}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST_F(FileHelperTest, AFileShorterThanTheTimeIsShotAtItsMiddle)
{
    const std::string path = dir.str() + "/short.mp4";
    ASSERT_TRUE(makeClip(path, "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 -c:v libx264 -g 1 -pix_fmt yuv420p"));
    helper->setImageSize(160, 90, 60000, 0.5f, true);
    helper->initialize(&Collector::callback, &collector, L"MediaPlugin");
    helper->addOneFile(wide(path).c_str(), -1, 7);
    ASSERT_TRUE(collector.waitFor(1));
    const Result& r = collector.results[0].second;
    EXPECT_TRUE(r.picture);
    EXPECT_EQ(r.retry, 7);
    EXPECT_NEAR(double(r.pts), 2000.0, 40.0);  // every frame a keyframe: the frame at half the duration
}

TEST_F(FileHelperTest, DamagedFilesAndFoldersFailCleanly)
{
    const std::string garbage = dir.write("garbage.mp4", std::string(4096, '\x5a'));
    std::filesystem::create_directories(dir / "folder.mkv");
    const std::string folder = (dir / "folder.mkv").string();
    const std::string missing = dir.str() + "/missing.mp4";
    helper->initialize(&Collector::callback, &collector, L"MediaPlugin");
    std::wstring a = wide(garbage), b = wide(folder), c = wide(missing), d = wide(zqtest::mediaPath("truncated.mp4"));
    const wchar_t* list[] = {a.c_str(), b.c_str(), c.c_str(), d.c_str()};
    helper->addFiles(list, 4);
    ASSERT_TRUE(collector.waitFor(4));
    std::map<std::wstring, Result> by;
    for (auto& [p, r] : collector.results)
        by[p] = r;
    for (const std::wstring& p : {a, b, c}) {
        EXPECT_FALSE(by[p].success);
        EXPECT_FALSE(by[p].picture);
        EXPECT_EQ(by[p].duration, 0);
        EXPECT_EQ(by[p].retry, 0);
    }
    // A file cut short still opens and says what it can.
    EXPECT_TRUE(by[d].success);
}

TEST_F(FileHelperTest, AddOneFileJumpsTheQueueAndTheFileAtWorkIsNotTakenTwice)
{
    std::vector<std::wstring> files;
    for (int i = 0; i < 6; ++i) {
        const std::string path = dir.str() + "/q" + std::to_string(i) + ".mp4";
        std::filesystem::copy_file(zqtest::mediaPath("h264_aac.mp4"), path);
        files.push_back(wide(path));
    }
    std::vector<const wchar_t*> list;
    for (auto& f : files)
        list.push_back(f.c_str());
    // Queued before the worker runs, so the order is decided before any file is worked on.
    helper->addFiles(list.data(), int(list.size()));
    helper->addOneFile(files[4].c_str(), 0, 3);
    helper->initialize(&Collector::callback, &collector, L"MediaPlugin");
    ASSERT_TRUE(collector.waitFor(6));
    std::vector<std::wstring> order;
    for (auto& [p, r] : collector.results)
        order.push_back(p);
    EXPECT_EQ(order, (std::vector<std::wstring>{files[4], files[0], files[1], files[2], files[3], files[5]}));
    EXPECT_EQ(collector.results[0].second.retry, 3);
}
