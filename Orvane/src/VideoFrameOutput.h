// yadif deinterlacing of software pictures before they are copied into frames.
#pragma once

struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

class DeinterlaceFilter {
public:
    DeinterlaceFilter() = default;
    ~DeinterlaceFilter() { _freeFilter(); }
    DeinterlaceFilter(const DeinterlaceFilter&) = delete;
    DeinterlaceFilter& operator=(const DeinterlaceFilter&) = delete;

    // Takes an interlaced picture; false when no deinterlacer can be made (no filter library, say).
    // The deinterlacer looks one picture ahead: what it gives back trails what it takes by one.
    bool push(AVCodecContext* context, AVFrame* frame);
    // The next deinterlaced picture, carrying its own time and properties, for the caller to free; or null.
    AVFrame* pull();
    // At the end of the stream or of an interlaced run: the last picture held is given back by pull.
    void finish();
    // A picture taken and not yet given back.
    bool pending() const { return m_held > 0; }
    // Forgets what it holds (a seek, a new size).
    void reset();

private:
    bool _initFilter(AVCodecContext* context);
    void _freeFilter();

    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_yadif = nullptr;
    AVFilterContext* m_sink = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_ready = false;
    bool m_finished = false;
    int m_held = 0;
};
