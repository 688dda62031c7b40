// Subtitles drawn by the engine over the picture, read back from the headless view: the
// medium's own track and side files, their times, the delay, two at once, the style and
// files that are not subtitles.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "CorvexTestSupport.h"
#include "zqtest/TempDir.h"

using namespace corvextest;

namespace {

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

bool ffmpeg(const std::string& args) { return run("ffmpeg -hide_banner -loglevel error -nostdin -y " + args); }

std::string srt(const std::string& text, const char* from = "00:00:01,000", const char* to = "00:00:02,000")
{
    return std::string("1\n") + from + " --> " + to + "\n" + text + "\n\n2\n00:00:03,000 --> 00:00:04,000\n" + text + "\n\n";
}

// Pixels of a colour class in the drawn picture, with the rows they span.
struct Ink {
    int count = 0;
    int top = -1, bottom = -1;
};

enum class Colour { White, Red, Green };

Ink inkOf(const std::vector<uint8_t>& rgba, int width, int height, Colour colour, int fromRow = 0)
{
    Ink ink;
    for (int y = fromRow; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            bool match = false;
            switch (colour) {
            case Colour::White: match = p[0] > 170 && p[1] > 170 && p[2] > 170; break;
            case Colour::Red: match = p[0] > 150 && p[1] < 90 && p[2] < 90; break;
            case Colour::Green: match = p[1] > 150 && p[0] < 100 && p[2] < 100; break;
            }
            if (!match)
                continue;
            ++ink.count;
            if (ink.top < 0)
                ink.top = y;
            ink.bottom = y;
        }
    return ink;
}

// Writes a Matroska file with one DVD (picture) subtitle stream of a 720x480 canvas: a white
// block of 200x40 near the bottom from 1 s to 2 s. The command line cannot make picture
// subtitles from text, so the encoder is driven here.
bool writePictureSubtitles(const std::string& path)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVD_SUBTITLE);
    AVFormatContext* fmt = nullptr;
    if (!codec || avformat_alloc_output_context2(&fmt, nullptr, "matroska", path.c_str()) < 0)
        return false;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = 720;
    ctx->height = 480;
    ctx->time_base = {1, 1000};
    bool ok = avcodec_open2(ctx, codec, nullptr) >= 0;
    AVStream* stream = ok ? avformat_new_stream(fmt, nullptr) : nullptr;
    ok = stream && avcodec_parameters_from_context(stream->codecpar, ctx) >= 0;
    if (ok) {
        stream->time_base = {1, 1000};
        ok = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(fmt, nullptr) >= 0;
    }
    std::vector<uint8_t> indexes(200 * 40, 1);
    uint32_t palette[4] = {0x00000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u};
    for (int cue = 0; ok && cue < 2; ++cue) {
        AVSubtitleRect rect{};
        rect.x = 260;
        rect.y = 400;
        rect.w = 200;
        rect.h = 40;
        rect.nb_colors = 4;
        rect.type = SUBTITLE_BITMAP;
        rect.data[0] = indexes.data();
        rect.linesize[0] = 200;
        rect.data[1] = reinterpret_cast<uint8_t*>(palette);
        AVSubtitleRect* rects[1] = {&rect};
        AVSubtitle sub{};
        sub.start_display_time = 0;
        sub.end_display_time = 1000;
        sub.num_rects = 1;
        sub.rects = rects;
        sub.pts = (cue == 0 ? 1000 : 3000) * int64_t(1000);
        std::vector<uint8_t> out(64 * 1024);
        const int size = avcodec_encode_subtitle(ctx, out.data(), int(out.size()), &sub);
        ok = size > 0;
        AVPacket* packet = av_packet_alloc();
        if (ok) {
            av_new_packet(packet, size);
            std::memcpy(packet->data, out.data(), size_t(size));
            packet->pts = packet->dts = cue == 0 ? 1000 : 3000;
            packet->duration = 1000;
            packet->stream_index = 0;
            ok = av_interleaved_write_frame(fmt, packet) >= 0;
        }
        av_packet_free(&packet);
    }
    if (ok)
        ok = av_write_trailer(fmt) >= 0;
    if (fmt->pb)
        avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    avcodec_free_context(&ctx);
    return ok;
}

struct SubtitleRecorder : Recorder {
    struct Load {
        bool success;
        std::string path, title;
    };
    std::vector<Load> loads;
    std::vector<std::vector<std::string>> downloads;
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;
    void onLoadSubtitle(bool success, const std::string& filepath, const std::string& title) override
    {
        loads.push_back({success, filepath, title});
        offMainThread |= std::this_thread::get_id() != mainThread;
    }
    void didDownloadSubtitle(const std::string&, const std::vector<std::string>& files) override { downloads.push_back(files); }
};

class SubtitleTest : public EngineTest {
protected:
    static void SetUpTestSuite()
    {
        media = new zqtest::TempDir;
        // A black clip at 20 pictures a second (a picture every 50 ms), with a SubRip track.
        media->write("cues.srt", srt("Embedded words here"));
        ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=black:size=320x240:rate=20:duration=5 -i '" + (*media / "cues.srt").string() +
                           "' -map 0:v -map 1:s -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 20 -c:s srt "
                           "-metadata:s:s:0 language=eng '" + (*media / "clip.mkv").string() + "'"));
        // The same cues as an MP4 text track (B-frames, an edit list).
        ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=black:size=320x240:rate=20:duration=5 -i '" + (*media / "cues.srt").string() +
                           "' -map 0:v -map 1:s -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 20 -bf 2 -c:s mov_text '" +
                           (*media / "clip.mp4").string() + "'"));
        // And as ASS and WebVTT tracks of Matroska.
        for (const char* codec : {"ass", "webvtt"})
            ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=black:size=320x240:rate=20:duration=5 -i '" +
                               (*media / "cues.srt").string() + "' -map 0:v -map 1:s -c:v libx264 -preset veryfast "
                               "-pix_fmt yuv420p -g 20 -c:s " + codec + " '" + (*media / (std::string(codec) + ".mkv")).string() + "'"));
        // A side file in GBK, red, and a plain clip without subtitles beside it.
        media->write("side.utf8.srt", srt("<font color=\"#FF0000\">这是一行中文字幕，用来检查字符集的识别与转换是否正确。</font>"));
        ASSERT_TRUE(run("iconv -f UTF-8 -t GBK '" + (*media / "side.utf8.srt").string() + "' > '" +
                        (*media / "side.srt").string() + "'"));
        ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=black:size=320x240:rate=20:duration=5 -c:v libx264 -preset veryfast "
                           "-pix_fmt yuv420p -g 20 '" + (*media / "plain.mkv").string() + "'"));
        ASSERT_TRUE(writePictureSubtitles((*media / "dvd.mks").string()));
        ASSERT_TRUE(ffmpeg("-i '" + (*media / "plain.mkv").string() + "' -i '" + (*media / "dvd.mks").string() +
                           "' -map 0:v -map 1:s -c copy '" + (*media / "pictures.mkv").string() + "'"));
    }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        subs = std::make_shared<SubtitleRecorder>();
        engine->setEventHandler(subs);
    }

    static std::string path(const std::string& name) { return (*media / name).string(); }

    void playPaused(const std::string& name)
    {
        engine->play(path(name), view);
        ASSERT_TRUE(waitFirstFrame());
        engine->pausePlay(true);
    }
    // Shows the picture at ms (paused).
    void showAt(int64_t ms)
    {
        engine->seek(ms, true);
        ASSERT_TRUE(runUntil([&] {
            auto s = engine->playbackStats();
            return s.seekFrameShownAt != 0 && s.lastShownPts == ms;
        }));
        onScreen();
    }
    // Subtitles are rendered off the painting thread: waits until the screen shows them.
    void onScreen() { ASSERT_TRUE(runUntil([&] { return engine->playbackStats().subtitlesOnScreen; })); }
    // Waits for a paint after a change of the subtitles.
    void repainted()
    {
        const int64_t before = view->paints();
        ASSERT_TRUE(runUntil([&] { return view->paints() > before; }));
        onScreen();
    }
    Ink ink(Colour colour = Colour::White, int fromRow = 0)
    {
        return inkOf(view->readPixels(), 320, 240, colour, fromRow);
    }
    // Waits until the text shows (the medium's track is read while it plays).
    Ink inkSoon(Colour colour = Colour::White)
    {
        Ink found;
        runUntil([&] { return (found = ink(colour)).count > 0; }, 10000ms);
        return found;
    }
    void load(const std::string& file, bool changeSub = false)
    {
        const size_t before = subs->loads.size();
        engine->loadSubtitleFromFile(file, changeSub);
        ASSERT_TRUE(runUntil([&] { return subs->loads.size() > before; }));
    }

    static zqtest::TempDir* media;
    std::shared_ptr<SubtitleRecorder> subs;
};

zqtest::TempDir* SubtitleTest::media = nullptr;

class MediumTrackTest : public SubtitleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MediumTrackTest, TheMediumsTrackShowsInTheLowerPartOnlyInsideItsCues)
{
    playPaused(GetParam());
    int32_t first = 0, second = 0;
    std::vector<std::string> titles = engine->getSubtitleList(first, second);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);

    showAt(1500);
    Ink inside = inkSoon();
    EXPECT_GT(inside.count, 20);
    EXPECT_GE(inside.top, 240 / 2) << "the text stands in the lower part";
    // The cue's first and last pictures, and the pictures just outside it.
    for (int64_t ms : {950, 2000, 2500, 4000}) {
        showAt(ms);
        EXPECT_EQ(ink().count, 0) << "at " << ms;
    }
    for (int64_t ms : {1000, 1950, 3000}) {
        showAt(ms);
        EXPECT_GT(ink().count, 20) << "at " << ms;
    }
    // No subtitle: nothing drawn.
    engine->switchSubtitleTrack(-1, false);
    repainted();
    EXPECT_EQ(ink().count, 0);
}

INSTANTIATE_TEST_SUITE_P(Containers, MediumTrackTest, ::testing::Values("clip.mkv", "clip.mp4", "ass.mkv", "webvtt.mkv"));

TEST_F(SubtitleTest, ADelayMovesTheFirstDrawnPictureOfACue)
{
    playPaused("clip.mkv");
    showAt(1000);
    ASSERT_GT(inkSoon().count, 0);
    engine->setSubtitleDelay(500);
    repainted();
    EXPECT_EQ(ink().count, 0) << "the cue starts 500 ms later";
    showAt(1450);
    EXPECT_EQ(ink().count, 0);
    showAt(1500);
    EXPECT_GT(ink().count, 20);
    showAt(2450);
    EXPECT_GT(ink().count, 20);
    showAt(2500);
    EXPECT_EQ(ink().count, 0);
    engine->setSubtitleDelay(-500);
    showAt(500);
    EXPECT_GT(ink().count, 20) << "a negative delay shows it earlier";
}

TEST_F(SubtitleTest, ASideFileInGbkLoadsAndTheSecondSubtitleStandsAboveTheFirst)
{
    playPaused("clip.mkv");
    load(path("side.srt"));
    ASSERT_EQ(subs->loads.size(), 1u);
    EXPECT_TRUE(subs->loads[0].success);
    EXPECT_EQ(subs->loads[0].path, path("side.srt"));
    EXPECT_EQ(subs->loads[0].title, path("side.srt"));
    int32_t first = 0, second = 0;
    std::vector<std::string> titles = engine->getSubtitleList(first, second);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1], path("side.srt")) << "a loaded file comes last, titled by its path";
    EXPECT_EQ(first, 0) << "loading without changeSub keeps the selection";

    showAt(1500);
    const Ink white = inkSoon();
    ASSERT_GT(white.count, 20);
    EXPECT_EQ(ink(Colour::Red).count, 0);

    engine->switchSubtitleTrack(1, true);
    repainted();
    const Ink red = ink(Colour::Red);
    const Ink whiteToo = ink();
    EXPECT_GT(red.count, 20) << "the Chinese text is drawn";
    EXPECT_GT(whiteToo.count, 20);
    EXPECT_LT(red.bottom, whiteToo.top) << "the second subtitle is above the first";

    // The side file alone as the first subtitle stands at the bottom.
    engine->switchSubtitleTrack(-1, true);
    engine->switchSubtitleTrack(1, false);
    repainted();
    EXPECT_EQ(ink().count, 0);
    EXPECT_GE(ink(Colour::Red).top, 240 / 2);
    showAt(2500);
    EXPECT_EQ(ink(Colour::Red).count, 0);
}

TEST_F(SubtitleTest, APictureTrackDrawsItsBitmapsInsideTheirCues)
{
    playPaused("pictures.mkv");
    int32_t first = 0, second = 0;
    ASSERT_EQ(engine->getSubtitleList(first, second).size(), 1u);
    ASSERT_EQ(first, 0);
    showAt(1500);
    const Ink block = inkSoon();
    // 200x40 of a 720x480 canvas, scaled to 320x240 around (116..204, 200..220).
    EXPECT_GT(block.count, 88 * 20 * 8 / 10);
    EXPECT_GE(block.top, 198);
    EXPECT_LE(block.bottom, 222);
    for (int64_t ms : {950, 2000, 2500}) {
        showAt(ms);
        EXPECT_EQ(ink().count, 0) << "at " << ms;
    }
    showAt(3500);
    EXPECT_GT(ink().count, 0);
}

TEST_F(SubtitleTest, StyleChangesChangeTheDrawnText)
{
    playPaused("clip.mkv");
    showAt(1500);
    const Ink plain = inkSoon();
    ASSERT_GT(plain.count, 0);

    Corvex::CXSubtitleProperty size;
    size.setFontSize(40);
    engine->setSubtitleProperty(size, Corvex::CXSubtitleMaskFontSize);
    repainted();
    const Ink large = ink();
    EXPECT_GT(large.count, plain.count * 2) << "larger text covers more pixels";
    EXPECT_GT(large.bottom - large.top, plain.bottom - plain.top);

    Corvex::CXSubtitleProperty colour;
    colour.setFontColor(0x00FF0000);  // green, opaque
    colour.setFontSize(10);           // not in the mask: stays 40
    engine->setSubtitleProperty(colour, Corvex::CXSubtitleMaskFontColor);
    repainted();
    EXPECT_EQ(ink().count, 0);
    const Ink green = ink(Colour::Green);
    EXPECT_GT(green.count, plain.count * 2);

    Corvex::CXSubtitleProperty height;
    height.setFontAlign(150);
    engine->setSubtitleProperty(height, Corvex::CXSubtitleMaskFontAlign);
    repainted();
    const Ink raised = ink(Colour::Green);
    EXPECT_GT(raised.count, 0);
    EXPECT_LT(raised.bottom, green.top) << "a greater height position raises the text";
}

TEST_F(SubtitleTest, TheHeightMovesTheTextAfterTheWholeStyleWasSet)
{
    playPaused("clip.mkv");
    showAt(1500);
    ASSERT_GT(inkSoon().count, 0);
    // The host sets every field at once as a medium starts; the height slider then sends the height alone.
    Corvex::CXSubtitleProperty all;
    all.setFontAlign(9);
    all.setFontSize(20);
    all.setFontBlod(true);
    all.setFontColor(0xFFFFFF00);
    all.setOutlineColor(0x00000000);
    all.setFontOutLine(true);
    engine->setSubtitleProperty(all, 0x1FF);
    repainted();
    Ink last = ink();
    ASSERT_GT(last.count, 0);
    for (int height : {100, 200}) {
        SCOPED_TRACE(height);
        Corvex::CXSubtitleProperty property;
        property.setFontAlign(height);
        engine->setSubtitleProperty(property, Corvex::CXSubtitleMaskFontAlign);
        repainted();
        const Ink now = ink();
        EXPECT_GT(now.count, 0);
        EXPECT_LT(now.bottom, last.top) << "the text rises with each greater height";
        last = now;
    }
}

TEST_F(SubtitleTest, EveryStyleFieldChangesTheDrawnPicture)
{
    playPaused("clip.mkv");
    showAt(1500);
    ASSERT_GT(inkSoon().count, 0);
    using Set = std::function<void(Corvex::CXSubtitleProperty&)>;
    const std::vector<std::pair<uint32_t, Set>> steps = {
        {Corvex::CXSubtitleMaskFontSize, [](auto& p) { p.setFontSize(30); }},
        {Corvex::CXSubtitleMaskFontName, [](auto& p) { p.setFontName("DejaVu Serif"); }},
        {Corvex::CXSubtitleMaskFontBlod, [](auto& p) { p.setFontBlod(true); }},
        {Corvex::CXSubtitleMaskFontItalic, [](auto& p) { p.setFontItalic(true); }},
        {Corvex::CXSubtitleMaskFontOutLine, [](auto& p) { p.setFontOutLine(true); }},
        {Corvex::CXSubtitleMaskOutlineColor, [](auto& p) { p.setOutlineColor(0xFF000000); }},
        {Corvex::CXSubtitleMaskFontShadow, [](auto& p) { p.setFontShadow(3.0); }},
        {Corvex::CXSubtitleMaskFontShadow, [](auto& p) { p.setFontShadow(-3.0); }},
        {Corvex::CXSubtitleMaskFontColor, [](auto& p) { p.setFontColor(0xFFFF0000); }},
        {Corvex::CXSubtitleMaskFontAlign, [](auto& p) { p.setFontAlign(60); }},
    };
    std::vector<uint8_t> before = view->readPixels();
    for (const auto& [mask, set] : steps) {
        SCOPED_TRACE("mask " + std::to_string(mask));
        Corvex::CXSubtitleProperty property;
        set(property);
        engine->setSubtitleProperty(property, mask);
        repainted();
        std::vector<uint8_t> after = view->readPixels();
        EXPECT_NE(after, before);
        before = std::move(after);
    }
    // The outline is red now: red pixels border the yellow text.
    EXPECT_GT(ink(Colour::Red).count, 20);
    // A field outside the mask changes nothing.
    Corvex::CXSubtitleProperty ignored;
    ignored.setFontBlod(true);  // as it is
    ignored.setFontSize(70);
    ignored.setFontColor(0x00FF0000);
    engine->setSubtitleProperty(ignored, Corvex::CXSubtitleMaskFontBlod);
    repainted();
    EXPECT_EQ(view->readPixels(), before);
}

TEST_F(SubtitleTest, WhatIsNotASubtitleFailsItsLoadAndChangesNothing)
{
    playPaused("clip.mkv");
    zqtest::TempDir dir;
    std::string binary("\x1A\x45\xDF\xA3\x00\x00\x00\x01\x42\x86\x81\x01", 12);
    for (int i = 0; i < 2000; ++i)
        binary.push_back(char(i * 37 % 256));
    const std::vector<std::string> bad = {
        dir.str(),                                           // a directory
        dir.write("empty.srt", ""),                          // an empty file
        dir.write("binary.srt", binary),                     // not text
        dir.write("words.srt", "just some words, no cue\n"),  // text without a subtitle in it
        (dir / "missing.srt").string(),                      // nothing there
    };
    for (const std::string& file : bad) {
        SCOPED_TRACE(file);
        load(file, true);
        EXPECT_FALSE(subs->loads.back().success);
        EXPECT_EQ(subs->loads.back().path, file);
        int32_t first = 0, second = 0;
        EXPECT_EQ(engine->getSubtitleList(first, second).size(), 1u);
        EXPECT_EQ(first, 0);
    }
    // An index that is not in the list is ignored.
    engine->switchSubtitleTrack(5, false);
    engine->switchSubtitleTrack(-7, true);
    int32_t first = 0, second = 0;
    engine->getSubtitleList(first, second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);
    showAt(1500);
    EXPECT_GT(inkSoon().count, 20) << "the medium's track still shows";
}

TEST_F(SubtitleTest, LoadsFromAnotherThreadAnswerOncePerFileOnTheMainThread)
{
    playPaused("plain.mkv");
    int32_t first = 0, second = 0;
    EXPECT_TRUE(engine->getSubtitleList(first, second).empty());
    EXPECT_EQ(first, -1);
    zqtest::TempDir dir;
    const std::string vtt = dir.write("clip.vtt", "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nWeb words\n");
    const std::string ass = dir.write("clip.ass",
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
        "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
        "MarginV, Encoding\nStyle: Default,sans-serif,20,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,"
        "1,0,2,10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Styled words\n");
    const std::string missing = (dir / "gone.srt").string();
    const std::string microdvd = dir.write("clip.sub", "{1}{1}20\n{20}{40}Frame words\n{60}{70}More frame words\n{80}{90}Last frame words\n");
    const std::string mks = (dir / "clip.mks").string();
    ASSERT_TRUE(ffmpeg("-i '" + path("cues.srt") + "' -c:s srt -f matroska '" + mks + "'"));
    // A playlist posing as a subtitle: its address is never fetched, and it is no subtitle.
    const std::string playlist = dir.write("list.srt", "#EXTM3U\n#EXTINF:1,\nhttp://127.0.0.1:9/x.srt\n");
    const std::string pictures = path("dvd.mks");
    const std::vector<std::string> files = {vtt, missing, ass, microdvd, playlist, mks, pictures};
    std::thread loader([&] { engine->loadMultSubtitleFile(files); });
    ASSERT_TRUE(runUntil([&] { return subs->loads.size() >= files.size(); }));
    loader.join();
    loop.runFor(50ms);
    ASSERT_EQ(subs->loads.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(subs->loads[i].path, files[i]);
        EXPECT_EQ(subs->loads[i].success, files[i] != missing && files[i] != playlist) << files[i];
    }
    EXPECT_FALSE(subs->offMainThread);
    std::vector<std::string> titles = engine->getSubtitleList(first, second);
    ASSERT_EQ(titles, (std::vector<std::string>{vtt, ass, microdvd, mks, pictures}));
    for (int32_t index : {0, 1, 2, 3, 4}) {
        engine->switchSubtitleTrack(index, false);
        showAt(1500);
        EXPECT_GT(ink().count, 20) << titles[size_t(index)];
        showAt(2500);
        EXPECT_EQ(ink().count, 0) << titles[size_t(index)];
    }

    // No subtitle service: the search answers at once with nothing.
    engine->downloadSubtitle(dir.str());
    ASSERT_TRUE(runUntil([&] { return !subs->downloads.empty(); }));
    EXPECT_TRUE(subs->downloads[0].empty());
}

}  // namespace
