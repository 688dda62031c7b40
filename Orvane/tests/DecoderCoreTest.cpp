// The decoder's inner helpers: Serializer, MD5, statistics, bitstream and audio utilities, option store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MD5.h"
#include "MediaDemuxer.h"
#include "Serializer.h"
#include "Statistic.h"
#include "util/AudioUtil.h"
#include "util/Bitstream.h"
#include "videocommon/MediaLog.h"

TEST(Serializer, GrowsInWholeKilobytesAndPopsFromTheFront)
{
    Serializer buffer;
    EXPECT_EQ(buffer.GetSize(), 0);
    EXPECT_EQ(buffer.GetCapacity(), 8);
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);

    buffer.AddBuffer(bytes.data(), 7);
    EXPECT_EQ(buffer.GetCapacity(), 8);  // 7 bytes stay below the capacity
    buffer.AddBuffer(bytes.data() + 7, 1);
    EXPECT_EQ(buffer.GetCapacity(), 8 + 1024);  // reaching it grows by one step
    buffer.AddBuffer(bytes.data() + 8, 2000);
    EXPECT_EQ(buffer.GetCapacity(), 8 + 1024 + 2048);
    ASSERT_EQ(buffer.GetSize(), 2008);
    EXPECT_EQ(std::memcmp(buffer.GetBuffer(), bytes.data(), 2008), 0);

    buffer.PopBuffer(5000);  // more than held: nothing happens
    EXPECT_EQ(buffer.GetSize(), 2008);
    buffer.PopBuffer(1000);
    ASSERT_EQ(buffer.GetSize(), 1008);
    EXPECT_EQ(std::memcmp(buffer.GetBuffer(), bytes.data() + 1000, 1008), 0);

    const int capacity = buffer.GetCapacity();
    buffer.Reset();
    EXPECT_EQ(buffer.GetSize(), 0);
    EXPECT_EQ(buffer.GetCapacity(), capacity);
    buffer.Release();
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    buffer.AddBuffer(bytes.data(), 10);
    ASSERT_EQ(buffer.GetSize(), 10);
    EXPECT_EQ(std::memcmp(buffer.GetBuffer(), bytes.data(), 10), 0);
}

TEST(MD5, MatchesTheTestSuiteOfRFC1321)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) {
        MD5 whole;
        whole.update(text.data(), text.size());
        EXPECT_EQ(whole.toString(), digest) << text;
        // Fed in uneven pieces the digest is the same.
        MD5 pieces;
        for (size_t at = 0; at < text.size(); at += 7)
            pieces.update(text.data() + at, std::min<size_t>(7, text.size() - at));
        EXPECT_EQ(pieces.toString(), digest) << text;
        EXPECT_EQ(pieces.toString(), digest);  // finished once, asked twice
    }
}

namespace {
std::vector<std::string>* g_lines = nullptr;
void collect(const char* text, void*)
{
    if (g_lines)
        g_lines->emplace_back(text);
}
}  // namespace

TEST(Statistic, FlushLogsAtOnceEvenWhenEmpty)
{
    std::vector<std::string> lines;
    g_lines = &lines;
    SetLogFunction(&collect, nullptr);
    Statistic statistic;
    statistic.statVideoPacketLength(12, true);
    statistic.statVADelta(5, true);
    statistic.statAudioPacketLength(3, false);
    SetLogFunction(nullptr, nullptr);
    g_lines = nullptr;
    EXPECT_EQ(lines, (std::vector<std::string>{"statVideoPacketLength,video packets for last 10 seconds:\n",
                                               "statVADelta,video audio pts delta for 10 seconds:\n"}));
    EXPECT_EQ(VectorToString({25, 24, 25}), "25:24:25");
    EXPECT_EQ(VectorToString({}), "");
}

namespace {

struct NalCase {
    const char* what;
    std::vector<uint8_t> packet;
    std::vector<uint8_t> extradata;
    std::vector<int> types;
    std::vector<int> sizes;
};

std::vector<uint8_t> avcC(int lengthSize)
{
    return {1, 0x64, 0, 0x1F, static_cast<uint8_t>(0xFC | (lengthSize - 1)), 0xE1, 0, 0};
}

}  // namespace

TEST(Bitstream, FindsH264Units)
{
    const NalCase cases[] = {
        {"start codes", {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x06, 5, 0, 0, 0, 1, 0x01, 0xAA},
         {}, {9, 6, 1}, {2, 3, 2}},  // a four-byte start code leaves its first zero to the unit before
        {"length prefixed, 4 bytes", {0, 0, 0, 2, 0x09, 0xF0, 0, 0, 0, 3, 0x65, 1, 2}, avcC(4), {9, 5}, {2, 3}},
        {"length prefixed, 2 bytes", {0, 1, 0x41, 0, 2, 0x06, 7}, avcC(2), {1, 6}, {1, 2}},
        {"length past the end stops the walk", {0, 0, 0, 1, 0x09, 0, 0, 0, 9, 0x65}, avcC(4), {9}, {1}},
        {"reserved bits missing", {0, 0, 0, 1, 0x09}, {1, 0x64, 0, 0x1F, 0x03, 0x01, 0, 0}, {}, {}},
    };
    for (const NalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<H264NAL> units;
        GetNalsFromH264Bitstream(c.packet.data(), c.packet.data() + c.packet.size(),
                                 c.extradata.empty() ? nullptr : c.extradata.data(),
                                 static_cast<int>(c.extradata.size()), units);
        std::vector<int> types, sizes;
        for (const H264NAL& unit : units) {
            types.push_back(unit.type);
            sizes.push_back(unit.size);
        }
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(sizes, c.sizes);
    }
}

TEST(Bitstream, DroppablePackets)
{
    struct Case {
        AVCodecID codec;
        std::vector<uint8_t> packet;
        bool droppable;
    };
    const Case cases[] = {
        {AV_CODEC_ID_H264, {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x06, 5, 0, 0, 1, 0x01, 0x88}, true},
        {AV_CODEC_ID_H264, {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x06, 5, 0, 0, 1, 0x41, 0x88}, false},
        {AV_CODEC_ID_H264, {0, 0, 1, 0x65, 0x88}, false},
        {AV_CODEC_ID_HEVC, {0, 0, 1, 0 << 1, 1, 0xAA}, true},   // TRAIL_N
        {AV_CODEC_ID_HEVC, {0, 0, 1, 8 << 1, 1, 0xAA}, true},   // RASL_N
        {AV_CODEC_ID_HEVC, {0, 0, 1, 1 << 1, 1, 0xAA}, false},  // TRAIL_R
        {AV_CODEC_ID_HEVC, {0, 0, 1, 19 << 1, 1, 0xAA}, false}, // IDR
        {AV_CODEC_ID_MPEG4, {0, 0, 1, 0x01, 0xAA}, false},
    };
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    AVPacket* packet = av_packet_alloc();
    for (const Case& c : cases) {
        context->codec_id = c.codec;
        packet->data = const_cast<uint8_t*>(c.packet.data());
        packet->size = static_cast<int>(c.packet.size());
        EXPECT_EQ(IsDropableVideoPacket(packet, context), c.droppable) << avcodec_get_name(c.codec);
    }
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

namespace {
struct SEIRecord {
    int type;
    std::vector<uint8_t> payload;
    int size;
};
void collectSEI(int type, void* payload, int size, void* user)
{
    auto* out = static_cast<std::vector<SEIRecord>*>(user);
    SEIRecord record{type, {}, size};
    if (payload && size > 0)
        record.payload.assign(static_cast<uint8_t*>(payload), static_cast<uint8_t*>(payload) + size);
    out->push_back(record);
}
}  // namespace

TEST(Bitstream, FirstSEIMessageOfEachUnit)
{
    const uint8_t packet[] = {
        0, 0, 0, 1, 0x06, 0x05, 0x04, 0xA1, 0xA2, 0xA3, 0xA4, 0x80,     // type 5, four bytes
        0, 0, 0, 1, 0x06, 0x05, 0x03, 0x00, 0x00, 0x03, 0x01, 0x80,     // emulation byte removed
        0, 0, 0, 1, 0x06, 0xFF, 0x01, 0x09, 0x01, 0x80,                 // type 256, does not fit
        0, 0, 0, 1, 0x65, 0x88,                                          // not SEI
    };
    std::vector<SEIRecord> records;
    DecodeSEIFromAVPacket(packet, sizeof(packet), nullptr, 0, &collectSEI, &records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, 5);
    EXPECT_EQ(records[0].payload, (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4}));
    EXPECT_EQ(records[1].payload, (std::vector<uint8_t>{0x00, 0x00, 0x01}));
    EXPECT_EQ(records[2].type, 256);
    EXPECT_EQ(records[2].size, 0);
}

TEST(AudioUtil, FormatsAndGain)
{
    EXPECT_EQ(GetAudioSampleFormat(AV_SAMPLE_FMT_FLTP), 4);
    EXPECT_EQ(GetAudioSampleFormat(AV_SAMPLE_FMT_S64P), 3);
    EXPECT_EQ(GetAudioSampleFormat(AV_SAMPLE_FMT_NONE), -1);
    for (int format = 0; format <= 5; ++format)
        EXPECT_EQ(GetAudioSampleFormat(static_cast<AVSampleFormat>(GetAVSampleFormat(format))), format);
    EXPECT_EQ(GetAVSampleFormat(7), -1);
    EXPECT_TRUE(IsAudioPassThrough(7));
    EXPECT_TRUE(IsAudioPassThrough(11));
    EXPECT_FALSE(IsAudioPassThrough(6));
    EXPECT_EQ(GetPassThroughSampleSize(8), 6144);
    EXPECT_EQ(GetPassThroughSampleSize(1), 2048);

    int16_t samples[4] = {20000, -20000, 100, -100};
    EnhanceAudioVolume(samples, 2, 2, 2.0f);
    EXPECT_EQ(samples[0], 32767);
    EXPECT_EQ(samples[1], -32768);
    EXPECT_EQ(samples[2], 200);
    EnhanceAudioVolume(samples, 2, 2, 1.0f);
    EXPECT_EQ(samples[2], 200);
}

TEST(DecoderOptionStore, DictionaryAndAllocatorRecord)
{
    auto* decoder = new MediaDemuxer();
    char first[] = "  user_agent  :  Agent/1.0 ";
    char second[] = "user_agent:Agent/2.0";
    decoder->setOption(zq::md::MDO_AV_DICT_STRING, first, sizeof(first));
    decoder->setOption(zq::md::MDO_AV_DICT_STRING, second, sizeof(second));
    ASSERT_EQ(decoder->options().avDict.size(), 1u);
    EXPECT_EQ(decoder->options().avDict.at("user_agent"), "Agent/2.0");

    int32_t value = 2000;
    decoder->setOption(zq::md::MDO_VIDEO_JITTER_BUFFER_LENGTH, &value, sizeof(value));
    EXPECT_EQ(decoder->options().maxBufferingTime, 2000);

    // A smaller record lowers the bound of later copies.
    zq::md::VideoFrameAllocator small{12, reinterpret_cast<void*>(0x1234), nullptr, nullptr, nullptr};
    decoder->setOption(zq::md::MDO_VIDEO_FRAME_ALLOCATOR, &small, 12);
    // The record is packed: its fields are read by value, never bound to a reference.
    const int32_t smallSize = decoder->options().frameAllocator.size;
    void* const smallUser = decoder->options().frameAllocator.user;
    EXPECT_EQ(smallSize, 12);
    EXPECT_EQ(smallUser, reinterpret_cast<void*>(0x1234));
    zq::md::VideoFrameAllocator full{36, nullptr, nullptr, nullptr, nullptr};
    decoder->setOption(zq::md::MDO_VIDEO_FRAME_ALLOCATOR, &full, sizeof(full));
    const int32_t fullSize = decoder->options().frameAllocator.size;
    void* const fullUser = decoder->options().frameAllocator.user;
    const bool noAlloc = decoder->options().frameAllocator.alloc == nullptr;
    EXPECT_EQ(fullSize, 36);
    EXPECT_EQ(fullUser, nullptr);
    EXPECT_TRUE(noAlloc);

    // Queued options wait for the thread that owns their value.
    value = 4;
    decoder->setOption(zq::md::MDO_AUDIO_OUTPUT_FORMAT, &value, sizeof(value));
    EXPECT_EQ(decoder->options().audioOutputFormat, 1);
    EXPECT_EQ(decoder->audioTasks().procAllTask(), 1);
    EXPECT_EQ(decoder->options().audioOutputFormat, 4);

    EXPECT_EQ(decoder->status() & (MDS_BUFFERING | MDS_HARDWARE_DECODE | MDS_WAIT_FIRST_KEYFRAME),
              MDS_BUFFERING | MDS_HARDWARE_DECODE | MDS_WAIT_FIRST_KEYFRAME);
    decoder->release();
}

#include "HardwareDecoder.h"

// What a host allocator is asked for: a spare row when the frame's own height is already aligned, then
// both sides rounded up to the alignment.
TEST(ZeroCopyRequestSize, AddsASpareRowOnlyToAnAlignedHeight)
{
    struct Case {
        VideoSize frame, aligned;
        int alignment;
        VideoSize want;
    };
    const Case cases[] = {
        {{1920, 1024}, {1920, 1024}, 64, {1920, 1088}},
        {{1920, 1000}, {1920, 1008}, 64, {1920, 1024}},
        {{1920, 1080}, {1920, 1088}, 64, {1920, 1088}},
        {{3840, 2176}, {3840, 2176}, 128, {3840, 2304}},
        {{1280, 720}, {1280, 720}, 128, {1280, 768}},
        {{100, 64}, {112, 64}, 64, {128, 128}},
    };
    for (const Case& c : cases) {
        const VideoSize got = ZeroCopyRequestSize(c.frame, c.aligned, c.alignment);
        EXPECT_EQ(got.width, c.want.width) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(got.height, c.want.height) << c.frame.width << "x" << c.frame.height;
    }
}
