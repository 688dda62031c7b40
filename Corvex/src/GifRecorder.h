// GIF recording from the playing video: every shown frame is offered, one every interval (by its
// time) is kept, scaled to the asked height with the picture adjustments, mapped on one palette
// per GIF (made from the first picture) with ordered dithering, and written to the file at once.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PictureAdjust.h"

namespace zq::md {
class IVideoFrameBuffer;
}

namespace Corvex {

// The palette part of the recorder, usable on its own: 256 colours by median cut of a picture.
class GifPalette {
public:
    void build(const CXImage& picture);
    // Indexes of the picture's pixels, dithered with an 8x8 ordered pattern.
    void map(const CXImage& picture, std::vector<uint8_t>& indexes) const;
    const std::vector<uint8_t>& rgb() const { return m_rgb; }  // 256 * 3 bytes

private:
    std::vector<uint8_t> m_rgb;
    std::vector<uint8_t> m_lookup;  // 32768 entries: 5 bits per channel to an index
};

// GIF file layout: header, frames of palette indexes, trailer.
class GifWriter {
public:
    ~GifWriter();
    bool open(const std::string& path, int width, int height, const std::vector<uint8_t>& paletteRgb);
    bool addFrame(const std::vector<uint8_t>& indexes, int delayCentiseconds);
    bool close();  // writes the trailer
    int frames() const { return m_frames; }

private:
    FILE* m_file = nullptr;
    int m_width = 0, m_height = 0;
    int m_frames = 0;
    bool m_ok = true;
};

class GifRecorder {
public:
    GifRecorder(std::string path, int32_t intervalMs, int32_t height, const PictureAdjust& adjust, int hdrTransfer = 0);
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // From the painting thread: the frame just shown. A reference is taken only when kept.
    void offer(zq::md::IVideoFrameBuffer* frame);
    // Ends the recording: the kept frames are written, then the trailer. True when the file
    // exists and is not empty; a recording without a frame leaves no file.
    bool finish();
    const std::string& path() const { return m_path; }
    int framesWritten() const;

private:
    void writerLoop();
    bool writeOne(zq::md::IVideoFrameBuffer* frame);

    const std::string m_path;
    const int32_t m_interval;
    const int32_t m_height;
    const PictureAdjust m_adjust;
    const int m_hdrTransfer;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<zq::md::IVideoFrameBuffer*> m_queue;
    bool m_finishing = false;
    bool m_finished = false;
    bool m_result = false;
    int64_t m_nextPts = INT64_MIN;
    int64_t m_lastPts = INT64_MIN;
    GifPalette m_palette;
    GifWriter m_writer;
    bool m_opened = false;
    bool m_failed = false;
    int m_width = 0;
    int m_writerHeight = 0;
    std::thread m_thread;
};

}  // namespace Corvex
