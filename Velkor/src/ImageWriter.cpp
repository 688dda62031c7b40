// Image files through ffmpeg's still-image encoders; the file is written whole or
// reported as failed.
#include "ImageWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <string>

#include "MediaLog.h"
#include "WideString.h"

namespace rs {

namespace {

struct CodecChoice {
    AVCodecID codec;
    AVPixelFormat pixelFormat;
};

CodecChoice ChoiceFor(ImageFormat format) {
    if (format == ImageFormat_BMP) return {AV_CODEC_ID_BMP, AV_PIX_FMT_BGR24};
    if (format == ImageFormat_PNG) return {AV_CODEC_ID_PNG, AV_PIX_FMT_RGB24};
    return {AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ444P};
}

bool Encode(const void* pixels, int pitch, int width, int height, ImageFormat format, std::string& out) {
    CodecChoice choice = ChoiceFor(format);
    const AVCodec* codec = avcodec_find_encoder(choice.codec);
    if (!codec) return false;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = nullptr;
    bool ok = false;
    if (ctx && frame && packet) {
        ctx->width = width;
        ctx->height = height;
        ctx->pix_fmt = choice.pixelFormat;
        ctx->time_base = AVRational{1, 25};
        if (choice.codec == AV_CODEC_ID_MJPEG) {
            ctx->flags |= AV_CODEC_FLAG_QSCALE;
            ctx->global_quality = FF_QP2LAMBDA * 2;
        }
        frame->width = width;
        frame->height = height;
        frame->format = choice.pixelFormat;
        sws = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, choice.pixelFormat, SWS_POINT, nullptr,
                             nullptr, nullptr);
        if (sws && avcodec_open2(ctx, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
            const uint8_t* src[] = {static_cast<const uint8_t*>(pixels)};
            const int srcStride[] = {pitch};
            sws_scale(sws, src, srcStride, 0, height, frame->data, frame->linesize);
            frame->pts = 0;
            if (avcodec_send_frame(ctx, frame) >= 0 && avcodec_send_frame(ctx, nullptr) >= 0) {
                while (avcodec_receive_packet(ctx, packet) >= 0) {
                    out.append(reinterpret_cast<const char*>(packet->data), size_t(packet->size));
                    av_packet_unref(packet);
                    ok = true;
                }
            }
        }
    }
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return ok;
}

}  // namespace

bool SavePicture(const wchar_t* path, const void* pixels, int pitch, int width, int height, ImageFormat format) {
    std::string file = DuvovArevov::WsToUtf8(path ? std::wstring(path) : std::wstring());
    if (file.empty() || !pixels || width <= 0 || height <= 0) return false;
    std::string encoded;
    if (!Encode(pixels, pitch, width, height, format, encoded)) {
        MediaLog("%s,encode fail,w:%d,h:%d", "SavePicture", width, height);
        return false;
    }
    FILE* f = fopen(file.c_str(), "wb");
    if (!f) {
        MediaLog("%s,cannot open %s", "SavePicture", file.c_str());
        return false;
    }
    bool written = fwrite(encoded.data(), 1, encoded.size(), f) == encoded.size();
    if (fclose(f) != 0) written = false;
    if (!written) {
        MediaLog("%s,write fail %s", "SavePicture", file.c_str());
        remove(file.c_str());  // never leave a truncated image behind
    }
    return written;
}

}  // namespace rs
