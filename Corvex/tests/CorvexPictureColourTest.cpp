// Colours from the picture's own tags: H.264 clips made by the ffmpeg command line with every
// matrix, range, primaries and chroma layout a camera or a disc writes, played through the real
// engine onto a headless view of the clip's size (drawn 1:1) and taken as a picture file, each
// compared with the ffmpeg command line's RGB of the same frame converted with the matrix and range
// set explicitly; then a flat colour through the hover thumbnail and a GIF, and an RGB source.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "CorvexTestSupport.h"
#include "zqtest/TempDir.h"

using namespace corvextest;

namespace {

bool ffmpeg(const std::string& args)
{
    return std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y " + args).c_str()) == 0;
}

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// PSNR over R, G and B of a picture (RGB or RGBA, top row first) against packed RGB24.
double psnr(const std::vector<uint8_t>& got, int channels, const std::vector<uint8_t>& reference, size_t pixels)
{
    if (got.size() != pixels * channels || reference.size() != pixels * 3)
        return -1;
    double error = 0;
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(got[i * channels + c]) - reference[i * 3 + c];
            error += d * d;
        }
    const double mse = error / (double(pixels) * 3);
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct Clip {
    const char* name;
    int width, height;
    const char* pixelFormat;
    const char* matrix;     // -colorspace written into the stream; "" leaves the picture untagged
    const char* range;      // -color_range written; "" untagged
    const char* primaries;  // -color_primaries written; "" untagged
    // What the ffmpeg command line is told the picture is, for the reference.
    const char* referenceMatrix;
    const char* referenceRange;
    double minPsnr;
};

const Clip kClips[] = {
    {"bt601_sd_limited", 640, 480, "yuv420p", "smpte170m", "tv", "", "bt601", "tv", 50},
    {"bt601_hd_limited", 1280, 720, "yuv420p", "smpte170m", "tv", "", "bt601", "tv", 50},
    {"bt709_sd_limited", 640, 480, "yuv420p", "bt709", "tv", "", "bt709", "tv", 50},
    {"bt709_hd_limited", 1280, 720, "yuv420p", "bt709", "tv", "", "bt709", "tv", 50},
    {"bt601_sd_full", 640, 480, "yuvj420p", "smpte170m", "pc", "", "bt601", "pc", 50},
    {"bt709_hd_full", 1280, 720, "yuv420p", "bt709", "pc", "", "bt709", "pc", 50},
    {"bt709_hd_422_10bit", 1280, 720, "yuv422p10le", "bt709", "tv", "", "bt709", "tv", 38},
    {"bt601_hd_422_10bit_full", 1280, 720, "yuv422p10le", "smpte170m", "pc", "", "bt601", "pc", 38},
    {"bt601_hd_444", 1280, 720, "yuv444p", "smpte170m", "tv", "", "bt601", "tv", 50},
    {"bt709_sd_444_full", 640, 480, "yuv444p", "bt709", "pc", "", "bt709", "pc", 50},
    // Pictures made for SMPTE 170M primaries are converted to the display's (BT.709) in linear light.
    {"bt601_hd_170m_primaries", 1280, 720, "yuv420p", "smpte170m", "tv", "smpte170m", "bt601", "tv", 45},
    {"untagged_sd", 640, 480, "yuv420p", "", "", "", "bt601", "tv", 50},
    {"untagged_hd", 1280, 720, "yuv420p", "", "", "", "bt709", "tv", 50},
};

void PrintTo(const Clip& c, std::ostream* os) { *os << c.name; }

// Ten identical frames: whichever the engine shows is the first one.
std::string makeClip(const zqtest::TempDir& dir, const Clip& c)
{
    const std::string path = (dir / (std::string(c.name) + ".mkv")).string();
    std::string tags;
    if (*c.matrix)
        tags += std::string(" -colorspace ") + c.matrix;
    if (*c.range)
        tags += std::string(" -color_range ") + c.range;
    if (*c.primaries)
        tags += std::string(" -color_primaries ") + c.primaries + " -color_trc " + c.primaries;
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const bool ok = ffmpeg("-f lavfi -i 'testsrc2=size=" + size + ":rate=25,trim=end_frame=1,loop=loop=9:size=1' -pix_fmt " +
                           c.pixelFormat + " -c:v libx264 -preset ultrafast -qp 0" + tags + " '" + path + "'");
    return ok ? path : std::string();
}

// The ffmpeg command line's RGB24 of the first frame, told the matrix and range; chroma is read
// between its samples (bilinear) at the place H.264 sites it, co-sited with the left luma sample.
// zscale, because swscale's own chroma upsampling is not an exact interpolation.
std::vector<uint8_t> referenceRgb(const zqtest::TempDir& dir, const std::string& clip, const Clip& c)
{
    const std::string out = (dir / (std::string(c.name) + ".rgb")).string();
    const std::string matrix = std::string(c.referenceMatrix) == "bt709" ? "709" : "170m";
    const std::string range = std::string(c.referenceRange) == "pc" ? "full" : "limited";
    const std::string primaries = *c.primaries ? ":primariesin=170m:primaries=709:transferin=601:transfer=709" : "";
    if (!ffmpeg("-i '" + clip + "' -frames:v 1 -vf 'zscale=matrixin=" + matrix + ":rangein=" + range + primaries +
                ":chromalin=left:filter=bilinear,format=gbrp,format=rgb24' -f rawvideo '" + out + "'"))
        return {};
    return readAll(out);
}

class PictureColourTest : public EngineTest, public ::testing::WithParamInterface<Clip> {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        capture = std::make_shared<PictureRecorder>();
        engine->setEventHandler(capture);
    }

    struct PictureRecorder : Recorder {
        int pictures = 0;
        void didTokenPicture() override { ++pictures; }
    };

    // Plays the clip on a view of its own size, paused on its first picture, and reads the view back.
    std::vector<uint8_t> drawn(const std::string& clip, int width, int height)
    {
        view = Corvex::CXHeadlessRenderView::create(width, height, &loop);
        if (!view)
            return {};
        engine->play(clip, view);
        if (!waitFirstFrame())
            return {};
        engine->pausePlay(true);
        loop.runFor(50ms);
        view->paint();
        return view->readPixels();
    }

    // The picture file the engine writes of what it shows, as RGB24.
    std::vector<uint8_t> pictureFile(const zqtest::TempDir& dir, const std::string& name)
    {
        const std::string png = (dir / (name + ".png")).string(), raw = (dir / (name + ".shot.rgb")).string();
        const int before = capture->pictures;
        engine->takePicture(png);
        if (!runUntil([&] { return capture->pictures > before; }))
            return {};
        if (!ffmpeg("-i '" + png + "' -f rawvideo -pix_fmt rgb24 '" + raw + "'"))
            return {};
        return readAll(raw);
    }

    std::shared_ptr<PictureRecorder> capture;
};

}  // namespace

TEST_P(PictureColourTest, DrawnAndCapturedLikeTheCommandLineWithTheTaggedMatrixAndRange)
{
    const Clip& c = GetParam();
    zqtest::TempDir dir;
    const std::string clip = makeClip(dir, c);
    ASSERT_FALSE(clip.empty()) << "the ffmpeg command line made no clip";
    const std::vector<uint8_t> reference = referenceRgb(dir, clip, c);
    const size_t pixels = size_t(c.width) * c.height;
    ASSERT_EQ(reference.size(), pixels * 3);

    const std::vector<uint8_t> screen = drawn(clip, c.width, c.height);
    ASSERT_EQ(screen.size(), pixels * 4) << "nothing drawn";
    const double onScreen = psnr(screen, 4, reference, pixels);

    // The same picture drawn in memory, as a canvas without a GPU paints it; a change of primaries is
    // left to the GL path.
    std::vector<uint8_t> image(pixels * 4);
    Corvex::CXImageTarget target;
    target.bits = image.data();
    target.width = c.width;
    target.height = c.height;
    target.stride = c.width * 4;
    const Corvex::CXImageDraw how = view->drawImage(target);
    double inMemory = 0;
    if (*c.primaries) {
        EXPECT_EQ(how, Corvex::CXImageDraw::NeedsContext);
    } else {
        EXPECT_EQ(how, Corvex::CXImageDraw::Drawn);
        for (size_t i = 0; i < pixels; ++i)
            std::swap(image[i * 4], image[i * 4 + 2]);
        inMemory = psnr(image, 4, reference, pixels);
        EXPECT_GE(inMemory, c.minPsnr) << "drawn in memory";
    }

    const std::vector<uint8_t> shot = pictureFile(dir, c.name);
    ASSERT_EQ(shot.size(), pixels * 3) << "no picture file at the source's size";
    const double inFile = psnr(shot, 3, reference, pixels);

    std::printf("[ PSNR     ] %-26s screen %.2f dB, in memory %.2f dB, picture file %.2f dB\n", c.name, onScreen,
                inMemory, inFile);
    EXPECT_GE(onScreen, c.minPsnr);
    EXPECT_GE(inFile, c.minPsnr);
}

INSTANTIATE_TEST_SUITE_P(Clips, PictureColourTest, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<Clip>& i) { return std::string(i.param.name); });

namespace {

// One flat colour: on the way to a hover thumbnail or a GIF, a wrong matrix or range moves it
// visibly (yellow (253,253,0) through BT.709 instead of BT.601 comes out (255,240,0)).
struct FlatClip {
    const char* name;
    int width, height;
    const char* matrix;  // tag and the matrix the colour was made with
    const char* range;
    const char* referenceMatrix;  // zscale's name of it
};

const FlatClip kFlatClips[] = {
    {"yellow_bt601_hd_limited", 1280, 720, "smpte170m", "tv", "170m"},
    {"yellow_bt709_sd_full", 640, 480, "bt709", "pc", "709"},
};

void PrintTo(const FlatClip& c, std::ostream* os) { *os << c.name; }

struct Rgb {
    int r, g, b;
};

Rgb centreOf(const uint8_t* pixels, int width, int height, int channels)
{
    const uint8_t* p = pixels + (size_t(height / 2) * width + width / 2) * channels;
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult near(Rgb got, Rgb want)
{
    if (std::abs(got.r - want.r) <= 4 && std::abs(got.g - want.g) <= 4 && std::abs(got.b - want.b) <= 4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.r << "," << got.g << "," << got.b << ") instead of (" << want.r
                                         << "," << want.g << "," << want.b << ")";
}

class FlatColourTest : public EngineTest, public ::testing::WithParamInterface<FlatClip> {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        thumbs = std::make_shared<ThumbnailRecorder>();
        engine->setEventHandler(thumbs);
    }
    struct ThumbnailRecorder : Recorder {
        std::vector<Corvex::CXImagePtr> images;
        void didRequestVideoThumbnail(const Corvex::CXImagePtr& image, int32_t) override { images.push_back(image); }
    };
    std::shared_ptr<ThumbnailRecorder> thumbs;
};

}  // namespace

TEST_P(FlatColourTest, HoverThumbnailAndGifKeepTheTaggedColour)
{
    const FlatClip& c = GetParam();
    zqtest::TempDir dir;
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::string clip = (dir / "flat.mkv").string();
    const std::string made = std::string(c.referenceMatrix) == "709" ? "bt709" : "bt601";
    ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=0xFDFD00:size=" + size + ":rate=25:duration=4 -vf format=rgb24,scale=out_color_matrix=" +
                       made + ":out_range=" + c.range + " -pix_fmt yuv420p -c:v libx264 -preset ultrafast -qp 0 -colorspace " +
                       c.matrix + " -color_range " + c.range + " '" + clip + "'"));
    const std::string raw = (dir / "flat.rgb").string();
    ASSERT_TRUE(ffmpeg("-i '" + clip + "' -frames:v 1 -vf 'zscale=matrixin=" + std::string(c.referenceMatrix) +
                       ":rangein=" + (std::string(c.range) == "pc" ? "full" : "limited") +
                       ",format=gbrp,format=rgb24' -f rawvideo '" + raw + "'"));
    const std::vector<uint8_t> reference = readAll(raw);
    ASSERT_EQ(reference.size(), size_t(c.width) * c.height * 3);
    const Rgb want = centreOf(reference.data(), c.width, c.height, 3);

    engine->play(clip, view);
    ASSERT_TRUE(runUntil([&] { return engine->getVideoTimeLength() > 0; }));
    ASSERT_TRUE(waitFirstFrame());
    engine->requestVideoThumbnail(90, 500, 7, 1);
    const std::string gif = (dir / "flat.gif").string();
    engine->startRecordGIF(gif, 100, 120);
    const int64_t from = engine->currentPosition();
    ASSERT_TRUE(runUntil([&] { return engine->currentPosition() >= from + 600 && !thumbs->images.empty(); }));
    engine->stopRecordGIF();

    const Corvex::CXImagePtr thumbnail = thumbs->images.front();
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_EQ(thumbnail->rgba.size(), size_t(thumbnail->width) * thumbnail->height * 4);
    const Rgb inThumbnail = centreOf(thumbnail->rgba.data(), thumbnail->width, thumbnail->height, 4);
    EXPECT_TRUE(near(inThumbnail, want)) << "thumbnail";

    const std::string gifRaw = (dir / "gif.rgb").string();
    ASSERT_TRUE(ffmpeg("-i '" + gif + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + gifRaw + "'"));
    const std::vector<uint8_t> gifPixels = readAll(gifRaw);
    const int gifWidth = int(std::lround(120.0 * c.width / c.height));
    ASSERT_EQ(gifPixels.size(), size_t(gifWidth) * 120 * 3);
    const Rgb inGif = centreOf(gifPixels.data(), gifWidth, 120, 3);
    EXPECT_TRUE(near(inGif, want)) << "GIF";
    std::printf("[ COLOUR   ] %-24s command line (%d,%d,%d), thumbnail (%d,%d,%d), GIF (%d,%d,%d)\n", c.name, want.r,
                want.g, want.b, inThumbnail.r, inThumbnail.g, inThumbnail.b, inGif.r, inGif.g, inGif.b);
}

INSTANTIATE_TEST_SUITE_P(Clips, FlatColourTest, ::testing::ValuesIn(kFlatClips),
                         [](const ::testing::TestParamInfo<FlatClip>& i) { return std::string(i.param.name); });

namespace {
class RgbSourceTest : public EngineTest {};
}  // namespace

// A picture stored as RGB reaches the screen through the decoder's own conversion to 4:2:0, which
// uses BT.601 at every size: the screen reads it back with the same matrix.
TEST_F(RgbSourceTest, RgbPictureOfHdSizeKeepsItsColour)
{
    zqtest::TempDir dir;
    const std::string clip = (dir / "rgb.mkv").string();
    ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=0xFDFD00:size=1280x720:rate=25:duration=2 -c:v libx264rgb -preset ultrafast -qp 0 '" + clip + "'"));
    view = Corvex::CXHeadlessRenderView::create(1280, 720, &loop);
    ASSERT_NE(view, nullptr);
    engine->play(clip, view);
    ASSERT_TRUE(waitFirstFrame());
    engine->pausePlay(true);
    loop.runFor(50ms);
    view->paint();
    const std::vector<uint8_t> screen = view->readPixels();
    ASSERT_EQ(screen.size(), 1280u * 720u * 4u);
    EXPECT_TRUE(near(centreOf(screen.data(), 1280, 720, 4), {253, 253, 0}));
}
