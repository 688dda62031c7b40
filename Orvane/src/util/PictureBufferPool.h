#pragma once
#include <cstddef>

extern "C" {
struct AVCodecContext;
struct AVFrame;
}

// Picture memory for a software video decoder that outlives the decoder itself. Reopening the decoder
// (to change its frame threads) would otherwise map, fault in and clear every picture again before the
// first one comes out, and the codec library does that one picture at a time under its buffer lock.
// Each picture is one anonymous mapping (zero when new, given back whole when unmapped) holding all
// its planes laid out as the codec library's own allocator lays them out.
class PictureBufferPool {
public:
    PictureBufferPool();
    // Pictures still referenced elsewhere stay valid and are unmapped when their last reference goes.
    ~PictureBufferPool();
    PictureBufferPool(const PictureBufferPool&) = delete;
    PictureBufferPool& operator=(const PictureBufferPool&) = delete;

    // For AVCodecContext::get_buffer2; thread-safe. A decoder without direct rendering, a hardware
    // format or a frame without a size gets the codec library's own allocator.
    int getBuffer(AVCodecContext* context, AVFrame* frame, int flags);

    // Makes `context` (not yet open) draw its pictures through `getBuffer`, a function that ends in this
    // pool's getBuffer, with `opaque` as the context's opaque. The codec library is told the function is
    // thread-safe: otherwise its frame threads hold every picture they let go until their next packet.
    static void install(AVCodecContext* context, int (*getBuffer)(AVCodecContext*, AVFrame*, int), void* opaque);
    // Whether the codec library may call `context`'s picture callbacks, and free what they gave, on its
    // frame threads; when not, it keeps each released picture until that thread's next packet.
    static void setCallbacksThreadSafe(AVCodecContext* context, bool safe);

    // Keeps no more than `pictures` of the current layout once those in use come back; needing more
    // later grows the pool again, so a decoder never allocates and frees a picture per frame.
    void shrinkTo(std::size_t pictures);

    struct Counts {
        std::size_t pictures = 0;  // of the current layout: idle and in use
        std::size_t idle = 0;
        std::size_t mapped = 0;    // mappings made since the pool was made, of any layout
    };
    Counts counts() const;

private:
    struct State;
    State* m_state;
};
