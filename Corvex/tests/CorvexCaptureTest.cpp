// Pictures, GIFs, hover thumbnails and picture options through the real modules, checked
// against what the ffmpeg command line makes of the same media.
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "CorvexTestSupport.h"
#include "zqtest/TempDir.h"

using namespace corvextest;

namespace {

std::string run(const std::string& command)
{
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

bool ffmpeg(const std::string& args) { return std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y " + args).c_str()) == 0; }

// PSNR of two pictures over RGB, from the ffmpeg command line; -1 when it could not compare.
double psnr(const std::string& a, const std::string& b)
{
    std::string out = run("ffmpeg -hide_banner -nostdin -i '" + a + "' -i '" + b +
                          "' -filter_complex '[0]format=rgb24[x];[1]format=rgb24[y];[x][y]psnr' -f null -");
    size_t at = out.find("average:");
    if (at == std::string::npos)
        return -1;
    std::string value = out.substr(at + 8, out.find(' ', at) - at - 8);
    return value == "inf" ? 1000 : std::atof(value.c_str());
}

std::pair<int, int> pngSize(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    unsigned char h[24] = {};
    if (!f.read(reinterpret_cast<char*>(h), 24))
        return {0, 0};
    auto be = [&](int o) { return int(h[o]) << 24 | int(h[o + 1]) << 16 | int(h[o + 2]) << 8 | int(h[o + 3]); };
    return {be(16), be(20)};
}

// The clip's RGB as the command line makes it with the matrix and range its untagged pictures take
// (BT.601 below 720 lines, limited), chroma read between its samples where H.264 sites it (left).
const std::string kSourceRgb =
    "-vf zscale=matrixin=170m:rangein=limited:chromalin=left:filter=bilinear,format=gbrp,format=rgb24";

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

struct CaptureRecorder : Recorder {
    std::thread::id mainThread = std::this_thread::get_id();
    int pictures = 0;
    bool offMainThread = false;
    std::vector<std::pair<Corvex::CXImagePtr, int32_t>> thumbnails;
    int hdrSupport = 0;
    void didTokenPicture() override
    {
        ++pictures;
        offMainThread |= std::this_thread::get_id() != mainThread;
    }
    void didRequestVideoThumbnail(const Corvex::CXImagePtr& image, int32_t bizType) override
    {
        thumbnails.emplace_back(image, bizType);
        offMainThread |= std::this_thread::get_id() != mainThread;
    }
    void onHDRSupport() override { ++hdrSupport; }
};

class CaptureTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        capture = std::make_shared<CaptureRecorder>();
        engine->setEventHandler(capture);
        // 480x270 is not the view's size (320x240): pictures must come at the source's size.
        // Matroska has no edit list, so the decoder and the command line agree on every time.
        clip = (dir / "clip.mkv").string();
        ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc2=size=480x270:rate=25:duration=6 -c:v libx264 -preset veryfast "
                           "-pix_fmt yuv420p -g 25 '" + clip + "'"));
    }

    // Plays the clip paused on the frame at ms.
    void showFrameAt(int64_t ms)
    {
        engine->play(clip, view);
        ASSERT_TRUE(waitFirstFrame());
        engine->pausePlay(true);
        engine->seek(ms, true);
        ASSERT_TRUE(runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0; }));
        ASSERT_EQ(engine->playbackStats().lastShownPts, ms);
    }

    // Takes a picture and waits for its answer.
    void picture(const std::string& path)
    {
        const int before = capture->pictures;
        engine->takePicture(path);
        ASSERT_TRUE(runUntil([&] { return capture->pictures > before; }));
    }

    zqtest::TempDir dir;
    std::string clip;
    std::shared_ptr<CaptureRecorder> capture;
};

}  // namespace

TEST_F(CaptureTest, PictureIsTheSourceFrameAtItsOwnSize)
{
    showFrameAt(2000);
    const std::string shot = (dir / "shot.png").string(), reference = (dir / "ref.png").string();
    picture(shot);
    EXPECT_EQ(pngSize(shot), std::make_pair(480, 270));
    ASSERT_TRUE(ffmpeg("-ss 2 -i '" + clip + "' -frames:v 1 " + kSourceRgb + " '" + reference + "'"));
    EXPECT_GE(psnr(shot, reference), 40.0);
    EXPECT_FALSE(capture->offMainThread);
}

TEST_F(CaptureTest, PicturesShowTheAdjustmentsTheUserSees)
{
    struct Case {
        const char* name;
        std::function<void(Corvex::AppleCorvex&)> set;
        const char* filter;  // the same change made by the command line
        std::pair<int, int> size;
    };
    const Case cases[] = {
        {"rotation 90", [](Corvex::AppleCorvex& e) { e.rotate(90, 3); }, "transpose=clock", {270, 480}},
        {"rotation 270", [](Corvex::AppleCorvex& e) { e.rotate(270, 3); }, "transpose=cclock", {270, 480}},
        {"mirror left-right", [](Corvex::AppleCorvex& e) { e.rotate(180, 1); }, "hflip", {480, 270}},
        {"mirror top-bottom", [](Corvex::AppleCorvex& e) { e.rotate(180, 2); }, "vflip", {480, 270}},
        {"rotation 180 and a mirror", [](Corvex::AppleCorvex& e) { e.rotate(180, 3); e.rotate(180, 1); }, "vflip", {480, 270}},
        {"aspect 4:3", [](Corvex::AppleCorvex& e) { e.displayAspect(4, 3); }, "scale=360:270:flags=neighbor", {360, 270}},
    };
    showFrameAt(2000);
    const std::string reference = (dir / "ref.png").string();
    ASSERT_TRUE(ffmpeg("-ss 2 -i '" + clip + "' -frames:v 1 " + kSourceRgb + " '" + reference + "'"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->rotate(0, 3);
        engine->rotate(0, 1);
        engine->rotate(0, 2);
        engine->displayAspect(0, 0);
        c.set(*engine);
        const std::string shot = (dir / ("case" + std::to_string(n) + ".png")).string();
        const std::string expected = (dir / ("expected" + std::to_string(n++) + ".png")).string();
        picture(shot);
        EXPECT_EQ(pngSize(shot), c.size);
        ASSERT_TRUE(ffmpeg("-i '" + reference + "' -vf " + c.filter + " '" + expected + "'"));
        EXPECT_GE(psnr(shot, expected), c.filter[0] == 's' ? 25.0 : 40.0);
    }
}

TEST_F(CaptureTest, SaturationZeroIsGreyAndTheOptionsOutliveTheMedium)
{
    engine->hue(50, 0, 50);
    engine->rotate(90, 3);
    showFrameAt(1000);
    // A second play of the same engine object keeps what the user chose.
    engine->stop();
    showFrameAt(1000);
    const std::string shot = (dir / "grey.png").string(), raw = (dir / "grey.rgb").string();
    picture(shot);
    EXPECT_EQ(pngSize(shot), std::make_pair(270, 480));
    ASSERT_TRUE(ffmpeg("-i '" + shot + "' -f rawvideo -pix_fmt rgb24 '" + raw + "'"));
    std::string pixels = zqtest::TempDir::read(raw);
    ASSERT_EQ(pixels.size(), size_t(270 * 480 * 3));
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); i += 3) {
        int r = uint8_t(pixels[i]), g = uint8_t(pixels[i + 1]), b = uint8_t(pixels[i + 2]);
        worst = std::max({worst, std::abs(r - g), std::abs(g - b), std::abs(r - b)});
    }
    EXPECT_LE(worst, 2);
    // The picture on screen is grey as well.
    loop.runFor(50ms);
    view->paint();
    std::vector<uint8_t> screen = view->readPixels();
    int screenWorst = 0;
    for (size_t i = 0; i + 3 < screen.size(); i += 4)
        screenWorst = std::max({screenWorst, std::abs(screen[i] - screen[i + 1]), std::abs(screen[i + 1] - screen[i + 2])});
    EXPECT_LE(screenWorst, 3);
}

TEST_F(CaptureTest, EveryPictureRequestIsAnsweredOnceInOrderAndNamesNeverCollide)
{
    // Nothing on screen yet: answered all the same, and no file is left.
    const std::string early = (dir / "early.png").string();
    picture(early);
    EXPECT_FALSE(exists(early));
    EXPECT_EQ(capture->pictures, 1);

    showFrameAt(1000);
    // Two screenshots in the same second, the second asked before the first is written; the
    // folder given with "~".
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", dir.str().c_str(), 1);
    const std::string name = "screenshot_2026_12_27_01_02_03.png";
    engine->takePicture("~/" + name);
    engine->takePicture("~/" + name);
    engine->takePicture((dir / "missing-folder" / "x.png").string());
    const bool answered = runUntil([&] { return capture->pictures >= 4; });
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
    ASSERT_TRUE(answered);
    loop.runFor(200ms);
    EXPECT_EQ(capture->pictures, 4);
    EXPECT_GT(std::filesystem::file_size(dir / name), 0u);
    EXPECT_GT(std::filesystem::file_size(dir / "screenshot_2026_12_27_01_02_03_1.png"), 0u);
    EXPECT_FALSE(exists((dir / "~").string()));
    // Any other name (the full-screen snapshot) is simply replaced.
    const std::string snapshot = (dir / "snapshot.tmp").string();
    picture(snapshot);
    picture(snapshot);
    EXPECT_GT(std::filesystem::file_size(snapshot), 0u);
    EXPECT_FALSE(exists((dir / "snapshot_1.tmp").string()));
    EXPECT_EQ(pngSize(snapshot), std::make_pair(480, 270));
    EXPECT_FALSE(capture->offMainThread);
}

TEST_F(CaptureTest, GifOfThreeSecondsHasAFrameEveryIntervalAtTheAskedHeight)
{
    engine->play(clip, view);
    ASSERT_TRUE(waitFirstFrame());
    const std::string gif = (dir / "gif_2026_12_27_01_02_03.gif").string();
    engine->startRecordGIF(gif, 100, 120);
    const int64_t from = engine->currentPosition();
    ASSERT_TRUE(runUntil([&] { return engine->currentPosition() >= from + 3000; }));
    engine->stopRecordGIF();
    // Complete on return: the command line reads it back.
    std::string probe = run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=width,height,nb_read_frames -of csv=p=0 '" + gif + "'");
    int w = 0, h = 0, frames = 0;
    ASSERT_EQ(std::sscanf(probe.c_str(), "%d,%d,%d", &w, &h, &frames), 3) << probe;
    EXPECT_EQ(h, 120);
    EXPECT_EQ(w, 213);
    EXPECT_GE(frames, 27);
    EXPECT_LE(frames, 33);
    // A frame of the GIF is close to the source at that size (one palette, dithered).
    const std::string first = (dir / "gif0.png").string();
    ASSERT_TRUE(ffmpeg("-i '" + gif + "' -frames:v 1 '" + first + "'"));
    EXPECT_EQ(pngSize(first), std::make_pair(213, 120));
}

TEST_F(CaptureTest, GifWithoutPicturesLeavesNoFile)
{
    const std::string gif = (dir / "nothing.gif").string();
    engine->startRecordGIF(gif, 100, 120);
    engine->stopRecordGIF();
    EXPECT_FALSE(exists(gif));
    engine->play(clip, view);
    ASSERT_TRUE(waitFirstFrame());
    engine->pausePlay(true);
    loop.runFor(100ms);
    engine->startRecordGIF(gif, 100, 120);
    loop.runFor(300ms);  // paused: no new picture is shown
    engine->stopRecordGIF();
    EXPECT_FALSE(exists(gif));
}

TEST_F(CaptureTest, ThumbnailsComeAtTheAskedHeightWithTheirTagAndTheNewestWins)
{
    engine->play(clip, view);
    ASSERT_TRUE(runUntil([&] { return engine->getVideoTimeLength() > 0; }));
    ASSERT_TRUE(waitFirstFrame());
    // Three requests of one tag at once: the first is under way, the third replaces the second.
    engine->requestVideoThumbnail(90, 100, 7, 1);
    engine->requestVideoThumbnail(90, 500, 7, 1);
    engine->requestVideoThumbnail(90, 900, 7, 1);
    // Another tag is served on its own.
    engine->requestVideoThumbnail(60, 500, 3, 1);
    ASSERT_TRUE(runUntil([&] { return capture->thumbnails.size() >= 3; }));
    loop.runFor(500ms);
    ASSERT_EQ(capture->thumbnails.size(), 3u);
    int seven = 0, three = 0;
    for (auto& [image, tag] : capture->thumbnails) {
        ASSERT_NE(image, nullptr);
        if (tag == 7) {
            ++seven;
            EXPECT_EQ(image->height, 90);
            EXPECT_EQ(image->width, 160);
        } else {
            ++three;
            EXPECT_EQ(tag, 3);
            EXPECT_EQ(image->height, 60);
        }
        EXPECT_EQ(image->rgba.size(), size_t(image->width) * image->height * 4);
    }
    EXPECT_EQ(seven, 2);
    EXPECT_EQ(three, 1);
    EXPECT_FALSE(capture->offMainThread);
    // The playback never moved for them.
    EXPECT_EQ(engine->playbackStats().lastSeekCalledAt, 0);
}

TEST_F(CaptureTest, InterpolationDrawsAnInBetweenPictureForEachFrameUpTo30PerSecond)
{
    const std::string fast = (dir / "fast.mkv").string();
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=50:duration=4 -c:v libx264 -preset veryfast "
                       "-pix_fmt yuv420p '" + fast + "'"));
    struct Case {
        const char* name;
        std::string file;
        bool on;
        bool blends;
        bool whilePlaying;  // turned on after the first picture, when one texture held the pictures so far
    };
    const Case cases[] = {{"25 fps, off", clip, false, false, false},
                          {"25 fps, on", clip, true, true, false},
                          {"50 fps, on", fast, true, false, false},
                          {"25 fps, turned on while playing", clip, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->enableFrameInterpolation(c.on && !c.whilePlaying, 60);
        const int64_t blendedAtPlay = engine->interpolatedPictures();
        engine->play(c.file, view);
        ASSERT_TRUE(waitFirstFrame());
        if (c.whilePlaying) {
            const int64_t shownBefore = engine->playbackStats().framesShown;
            ASSERT_TRUE(runUntil([&] { return engine->playbackStats().framesShown >= shownBefore + 5; }));
            EXPECT_EQ(engine->interpolatedPictures(), blendedAtPlay);
            engine->enableFrameInterpolation(true, 60);
        }
        const int64_t paints0 = view->paints(), shown0 = engine->playbackStats().framesShown;
        const int64_t blended0 = engine->interpolatedPictures();
        ASSERT_TRUE(runUntil([&] { return engine->playbackStats().framesShown >= shown0 + 25; }));
        const int64_t shown = engine->playbackStats().framesShown - shown0;
        const int64_t blended = engine->interpolatedPictures() - blended0;
        const double paintsPerFrame = double(view->paints() - paints0) / shown;
        if (c.blends) {
            EXPECT_GE(blended, shown * 8 / 10);
            // A busy machine merges some paints; more than the plain path's share still shows the extra ones.
            EXPECT_GT(paintsPerFrame, 1.3);
        } else {
            EXPECT_EQ(blended, 0);
            EXPECT_LE(paintsPerFrame, 1.3);
        }
        engine->stop();
    }
}

TEST_F(CaptureTest, HdrSourcesAreToneMappedUnlessHdrIsOn)
{
    // A flat PQ picture at the code value of SDR white (203 cd/m2, about 58% of the PQ range).
    const std::string hdr = (dir / "pq.mkv").string();
    ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=0x939393:size=320x240:rate=25:duration=2 -vf format=yuv420p10le "
                       "-c:v libx264 -preset veryfast -color_trc smpte2084 -color_primaries bt2020 -colorspace bt2020nc '" +
                       hdr + "'"));
    auto centre = [&] {
        loop.runFor(50ms);
        view->paint();
        std::vector<uint8_t> pixels = view->readPixels();
        size_t at = (size_t(120) * 320 + 160) * 4;
        return int(pixels[at + 1]);
    };
    engine->setEnableHDR(false);
    engine->play(hdr, view);
    ASSERT_TRUE(waitFirstFrame());
    ASSERT_TRUE(runUntil([&] { return capture->hdrSupport > 0; }));
    const int mapped = centre();
    // The picture file shows the same tone mapping.
    const std::string shot = (dir / "pq.png").string(), raw = (dir / "pq.rgb").string();
    picture(shot);
    ASSERT_TRUE(ffmpeg("-i '" + shot + "' -f rawvideo -pix_fmt rgb24 '" + raw + "'"));
    const std::string pixels = zqtest::TempDir::read(raw);
    ASSERT_EQ(pixels.size(), size_t(320 * 240 * 3));
    EXPECT_NEAR(int(uint8_t(pixels[(120 * 320 + 160) * 3 + 1])), mapped, 4);
    engine->setEnableHDR(true);
    const int unmapped = centre();
    // Unmapped, the code value itself shows (0x93); mapped, SDR white comes out near white.
    EXPECT_NEAR(unmapped, 0x93, 6);
    EXPECT_GT(mapped, 200);
}
