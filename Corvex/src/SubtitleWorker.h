// Renders the subtitles of the painted picture on a thread of its own and keeps the newest
// finished image for the paint, which never waits for libass: while a render runs, the paint
// shows the image before it. A finished image that differs asks the host for a paint.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Corvex {

class SubtitleTracks;

class SubtitleWorker {
public:
    // A finished image: the box of a width x height picture where subtitles are, as made by
    // SubtitleRenderer, last found right for the picture time ms. The serial changes with the pixels.
    struct Image {
        bool shown = false;
        std::shared_ptr<const std::vector<uint8_t>> bgra;
        int x = 0, y = 0, boxWidth = 0, boxHeight = 0;
        int width = 0, height = 0;
        int64_t ms = 0;
        uint64_t serial = 0;
    };

    SubtitleWorker();
    // Does not wait for a render in progress: it ends on its own and drops its result.
    ~SubtitleWorker();
    SubtitleWorker(const SubtitleWorker&) = delete;
    SubtitleWorker& operator=(const SubtitleWorker&) = delete;

    // Asks for the subtitles of the picture at ms; a newer request replaces one not yet begun.
    // below and right: the render view's pixels beyond the picture's bottom and right edges.
    void request(const std::shared_ptr<SubtitleTracks>& tracks, int64_t ms, int width, int height, int below = 0,
                 int right = 0);
    // The newest finished image; null before the first.
    std::shared_ptr<const Image> latest();
    // The paint drew the image of this serial (0: none).
    void drawn(uint64_t serial);

private:
    struct State;
    static void run(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

}  // namespace Corvex
