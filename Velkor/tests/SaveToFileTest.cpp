// saveToFile writes image files that decode back to the texture, top row first,
// and reports a file it could not write as a failure.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <filesystem>
#include <fstream>

#include "VelkorModule.h"

using namespace velkortest;

namespace {

// Decodes an image file to packed RGB24 rows, top first.
bool DecodeImage(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return false;
    bool ok = false;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[0]->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fmt->streams[0]->codecpar);
    if (avcodec_open2(ctx, codec, nullptr) >= 0 && av_read_frame(fmt, pkt) >= 0 && avcodec_send_packet(ctx, pkt) >= 0 &&
        avcodec_receive_frame(ctx, frame) >= 0) {
        w = frame->width;
        h = frame->height;
        rgb.assign(size_t(w) * h * 3, 0);
        SwsContext* sws = sws_getContext(w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_RGB24, SWS_POINT,
                                         nullptr, nullptr, nullptr);
        uint8_t* dst[] = {rgb.data()};
        int dstStride[] = {w * 3};
        sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride);
        sws_freeContext(sws);
        ok = true;
    }
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return ok;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class SaveToFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("velkor-save-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // With the flip flag, the first row written is the picture's top row.
        ASSERT_TRUE(r.make(rs::CreationFlag_FlipUploads));
        t = r.rs->createTexture();
        rs::TextureCreationDesc d{1, 3, 4, 1, 0, 0, W, H, {}, 1, 0, 0, nullptr};
        ASSERT_TRUE(t->create(d));
        int pitch = 0;
        auto* p = static_cast<uint8_t*>(t->map(rs::MapType_Write, false, &pitch));
        ASSERT_NE(p, nullptr);
        rgba.resize(size_t(W) * H * 4);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint8_t* px = &rgba[size_t(y * W + x) * 4];
                px[0] = uint8_t(x * 20);
                px[1] = uint8_t(y * 30);
                px[2] = uint8_t(255 - x * 10 - y);
                px[3] = 255;
            }
        memcpy(p, rgba.data(), rgba.size());
        t->unmap();
    }
    void TearDown() override {
        if (t) t->release();
        std::filesystem::remove_all(dir);
    }
    static constexpr int W = 11, H = 7;
    RenderSystemHolder r;
    rs::ITexture* t = nullptr;
    std::vector<uint8_t> rgba;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(SaveToFile, LosslessFormatsReadBackEqualTopRowFirst) {
    for (auto [format, name] : {std::pair{rs::ImageFormat_PNG, "shot.png"}, std::pair{rs::ImageFormat_BMP, "shot.bmp"}}) {
        SCOPED_TRACE(name);
        std::string path = (dir / name).string();
        ASSERT_TRUE(t->saveToFile(Wide(path).c_str(), format));
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(DecodeImage(path, w, h, rgb));
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
        for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
            ASSERT_EQ(rgb[j], rgba[i]) << i;
            ASSERT_EQ(rgb[j + 1], rgba[i + 1]) << i;
            ASSERT_EQ(rgb[j + 2], rgba[i + 2]) << i;
        }
    }
}

TEST_F(SaveToFile, OtherFormatsWriteAJpeg) {
    std::string path = (dir / "shot.jpg").string();
    ASSERT_TRUE(t->saveToFile(Wide(path).c_str(), rs::ImageFormat(1)));
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[3] = {};
    in.read(reinterpret_cast<char*>(magic), 3);
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);
    EXPECT_EQ(magic[2], 0xFF);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodeImage(path, w, h, rgb));
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
}

TEST_F(SaveToFile, UnwritablePathsFailVisibly) {
    std::filesystem::create_directories(dir / "locked");
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    for (std::string path : {(dir / "missing" / "shot.png").string(), (dir / "locked" / "shot.png").string(),
                             std::string("/proc/velkor-nowhere.png")}) {
        SCOPED_TRACE(path);
        if (path.find("locked") != std::string::npos && geteuid() == 0) continue;  // root writes anywhere
        EXPECT_FALSE(t->saveToFile(Wide(path).c_str(), rs::ImageFormat_PNG));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
    EXPECT_FALSE(t->saveToFile(nullptr, rs::ImageFormat_PNG));
}

TEST_F(SaveToFile, TexturesWithoutReadableColourFail) {
    rs::ITexture* integer = r.rs->createTexture();
    rs::TextureCreationDesc d{1, 1, 4, 1, 0, 0, 4, 4, {}, 1, 0, 0, nullptr};
    ASSERT_TRUE(integer->create(d));
    std::string path = (dir / "int.png").string();
    EXPECT_FALSE(integer->saveToFile(Wide(path).c_str(), rs::ImageFormat_PNG));
    EXPECT_FALSE(std::filesystem::exists(path));
    integer->release();
    rs::ITexture* empty = r.rs->createTexture();
    EXPECT_FALSE(empty->saveToFile(Wide(path).c_str(), rs::ImageFormat_PNG));
    empty->release();
}
