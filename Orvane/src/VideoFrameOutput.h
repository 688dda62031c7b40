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

    // A new frame the caller frees, or null.
    AVFrame* filter(AVCodecContext* context, AVFrame* frame);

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
};
