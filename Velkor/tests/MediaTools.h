// Test support for the end-to-end pictures: the ffmpeg command line run with an
// argument vector, a private temporary folder, and the first video frame of a file
// decoded with the ffmpeg libraries into a pixel buffer.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZQPixelBuffer.h"

extern char** environ;

namespace velkortest {

// Runs a program found on PATH with exactly these arguments; true on exit status 0.
inline bool RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velkor-e2e-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Copies a file's streams into a QuickTime file whose video carries a display matrix
// of the given angle, as a camera writes it.
inline bool RemuxWithRotation(const std::string& in, const std::string& out, double degrees) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, in.c_str(), nullptr, nullptr) < 0) return false;
    bool ok = avformat_find_stream_info(input, nullptr) >= 0;
    AVFormatContext* output = nullptr;
    ok = ok && avformat_alloc_output_context2(&output, nullptr, "mov", out.c_str()) >= 0;
    for (unsigned i = 0; ok && i < input->nb_streams; ++i) {
        AVStream* s = avformat_new_stream(output, nullptr);
        ok = s && avcodec_parameters_copy(s->codecpar, input->streams[i]->codecpar) >= 0;
        if (!ok) break;
        s->codecpar->codec_tag = 0;
        s->time_base = input->streams[i]->time_base;
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, 9 * 4));
            ok = matrix != nullptr;
            if (ok) av_display_rotation_set(matrix, degrees);
        }
    }
    ok = ok && avio_open(&output->pb, out.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(output, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    while (ok && av_read_frame(input, packet) >= 0) {
        AVStream* from = input->streams[packet->stream_index];
        av_packet_rescale_ts(packet, from->time_base, output->streams[packet->stream_index]->time_base);
        ok = av_interleaved_write_frame(output, packet) >= 0;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (ok) ok = av_write_trailer(output) >= 0;
    if (output && output->pb) avio_closep(&output->pb);
    avformat_free_context(output);
    avformat_close_input(&input);
    return ok;
}

struct DecodedPicture {
    ZQPixelBuffer* buffer = nullptr;  // owned: one reference
    double rotation = 0;              // clockwise degrees for display, 0, 90, 180 or 270
    int chromaLocation = AVCHROMA_LOC_UNSPECIFIED;
    DecodedPicture() = default;
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;
    ~DecodedPicture() { zq_pixel_buffer_release(buffer); }
};

// The pixel-buffer format a decoded picture is handed in; as NV12/P010 when asked for
// the interleaved-chroma layout a hardware decoder hands out.
inline int32_t PixelFormatFor(int avFormat, bool interleaved) {
    switch (avFormat) {
    case AV_PIX_FMT_YUV420P: case AV_PIX_FMT_YUVJ420P: return interleaved ? ZQ_PIXEL_FORMAT_NV12 : ZQ_PIXEL_FORMAT_I420;
    case AV_PIX_FMT_YUV420P10LE: return interleaved ? ZQ_PIXEL_FORMAT_P010 : ZQ_PIXEL_FORMAT_I420P10LE;
    case AV_PIX_FMT_YUV422P: case AV_PIX_FMT_YUVJ422P: return ZQ_PIXEL_FORMAT_I422;
    case AV_PIX_FMT_YUV444P: case AV_PIX_FMT_YUVJ444P: return ZQ_PIXEL_FORMAT_I444;
    case AV_PIX_FMT_NV12: return ZQ_PIXEL_FORMAT_NV12;
    default: return ZQ_PIXEL_FORMAT_NONE;
    }
}

inline bool FrameToPixelBuffer(const AVFrame* f, bool interleaved, ZQPixelBuffer*& out) {
    int32_t format = PixelFormatFor(f->format, interleaved);
    ZQPixelBuffer* b = zq_pixel_buffer_create_cpu(format, f->width, f->height);
    if (!b) return false;
    bool planarSource = f->format != AV_PIX_FMT_NV12;
    bool toInterleaved = planarSource && (format == ZQ_PIXEL_FORMAT_NV12 || format == ZQ_PIXEL_FORMAT_P010);
    int sampleBytes = f->format == AV_PIX_FMT_YUV420P10LE ? 2 : 1;
    if (!toInterleaved) {
        for (int p = 0; p < b->plane_count; ++p) {
            int rowBytes = b->plane_width[p] * zq_pixel_format_bytes_per_element(format, p);
            for (int y = 0; y < b->plane_height[p]; ++y)
                memcpy(b->data[p] + size_t(y) * b->stride[p], f->data[p] + size_t(y) * f->linesize[p], size_t(rowBytes));
        }
    } else {
        int shift = format == ZQ_PIXEL_FORMAT_P010 ? 6 : 0;  // P010 keeps its 10 bits at the top
        auto sample = [&](int plane, int x, int y) -> uint16_t {
            const uint8_t* row = f->data[plane] + size_t(y) * f->linesize[plane];
            return sampleBytes == 2 ? uint16_t(row[2 * x] | (row[2 * x + 1] << 8)) : row[x];
        };
        auto put = [&](uint8_t* at, uint16_t v) {
            if (sampleBytes == 2) {
                v = uint16_t(v << shift);
                at[0] = uint8_t(v & 0xFF);
                at[1] = uint8_t(v >> 8);
            } else {
                at[0] = uint8_t(v);
            }
        };
        for (int y = 0; y < b->plane_height[0]; ++y)
            for (int x = 0; x < b->plane_width[0]; ++x) put(b->data[0] + size_t(y) * b->stride[0] + x * sampleBytes, sample(0, x, y));
        for (int y = 0; y < b->plane_height[1]; ++y)
            for (int x = 0; x < b->plane_width[1]; ++x) {
                uint8_t* at = b->data[1] + size_t(y) * b->stride[1] + 2 * x * sampleBytes;
                put(at, sample(1, x, y));
                put(at + sampleBytes, sample(2, x, y));
            }
    }
    b->color_space = f->colorspace;
    b->color_range = f->color_range;
    b->color_primaries = f->color_primaries;
    b->color_transfer = f->color_trc;
    out = b;
    return true;
}

// The first video frame of a file, with the display rotation of its stream.
inline bool DecodeFirstFrame(const std::string& path, bool interleaved, DecodedPicture& picture) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return false;
    bool ok = avformat_find_stream_info(input, nullptr) >= 0;
    int index = ok ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    AVCodecContext* codec = nullptr;
    if (index >= 0) {
        AVStream* s = input->streams[index];
        if (auto* m = reinterpret_cast<const int32_t*>(av_stream_get_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, nullptr))) {
            // The matrix turns counter-clockwise; the picture is shown turned the other way.
            double theta = -std::round(av_display_rotation_get(m));
            picture.rotation = theta - 360 * std::floor(theta / 360 + 0.9 / 360);
        }
        const AVCodec* decoder = avcodec_find_decoder(s->codecpar->codec_id);
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        ok = codec && avcodec_parameters_to_context(codec, s->codecpar) >= 0 && avcodec_open2(codec, decoder, nullptr) >= 0;
    } else {
        ok = false;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool got = false;
    while (ok && !got) {
        int r = av_read_frame(input, packet);
        if (r < 0) {
            avcodec_send_packet(codec, nullptr);  // drain
        } else if (packet->stream_index != index) {
            av_packet_unref(packet);
            continue;
        } else {
            avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        int d = avcodec_receive_frame(codec, frame);
        if (d == 0) {
            got = true;
        } else if (r < 0 || (d != AVERROR(EAGAIN))) {
            ok = false;
        }
    }
    if (got) {
        picture.chromaLocation = frame->chroma_location;
        ok = FrameToPixelBuffer(frame, interleaved, picture.buffer);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&input);
    return ok && got;
}

}  // namespace velkortest
