// Value types the engine hands to its host: stream header, audio track, image, subtitle style.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvex {

// Stream header of a video source, as the decoder first reports it.
struct CXVideoHeader {
    int32_t width = 0;
    int32_t height = 0;
    int64_t duration = 0;  // ms, 0 when unknown or live
    float frameRate = 0.f;
    int32_t rotation = 0;  // degrees
    int32_t codecId = 0;   // ffmpeg codec id
    int32_t bitsPerChannel = 8;
    int32_t aspectNum = 0;
    int32_t aspectDen = 0;
};

struct CXAudioTrack {
    int32_t streamIdx = -1;
    std::string language;
    std::string title;
    int32_t codecId = 0;
    int32_t sampleRate = 0;  // Hz
    int32_t channels = 0;
    int32_t channelLayout = 0;
    int32_t bitRate = 0;
};

// An RGBA picture, 8 bits per channel, rows packed (stride = width * 4).
struct CXImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
};
using CXImagePtr = std::shared_ptr<const CXImage>;

// Renderer state of a DLNA renderer.
enum CXDMRStatus : int32_t {
    CXDMRStatusNone = -1,
    CXDMRStatusPlaying = 0,
    CXDMRStatusPaused = 1,
    CXDMRStatusStopped = 2,
};

// Mask bits of setSubtitleProperty: which field of the property is applied.
enum CXSubtitlePropertyMask : uint32_t {
    CXSubtitleMaskFontName = 1,
    CXSubtitleMaskFontSize = 2,
    CXSubtitleMaskFontColor = 4,
    CXSubtitleMaskOutlineColor = 8,
    CXSubtitleMaskFontBlod = 16,
    CXSubtitleMaskFontItalic = 32,
    CXSubtitleMaskFontOutLine = 64,
    CXSubtitleMaskFontAlign = 128,
    CXSubtitleMaskFontShadow = 256,
};

// Subtitle style; colours are 0xRRGGBBAA where AA is the transparency (0 opaque, 255 invisible).
class CXSubtitleProperty {
public:
    void setFontAlign(int32_t v) { fontAlign = v; }
    void setFontName(const std::string& v) { fontName = v; }
    void setFontSize(int32_t v) { fontSize = v; }
    void setFontBlod(bool v) { fontBlod = v; }
    void setFontItalic(bool v) { fontItalic = v; }
    void setFontColor(uint32_t v) { fontColor = v; }
    void setOutlineColor(uint32_t v) { outlineColor = v; }
    void setFontOutLine(bool v) { fontOutLine = v; }
    void setFontShadow(double v) { fontShadow = v; }

    int32_t fontAlign = 0;
    std::string fontName;
    int32_t fontSize = 0;
    bool fontBlod = false;
    bool fontItalic = false;
    uint32_t fontColor = 0xFFFFFF00;
    uint32_t outlineColor = 0x00000000;
    bool fontOutLine = false;
    double fontShadow = 0.0;
};

}  // namespace Corvex
