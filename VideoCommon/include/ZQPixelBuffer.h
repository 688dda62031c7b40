/* ZQPixelBuffer: a reference-counted picture in CPU memory that the decoder, the
 * render system and the host share through this header alone (C ABI, no linking).
 * Whoever makes a buffer sets retain/release; every holder calls them in pairs. */
#ifndef ZQ_PIXEL_BUFFER_H
#define ZQ_PIXEL_BUFFER_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ZQ_PIXEL_FORMAT_NONE = 0,
    ZQ_PIXEL_FORMAT_BGRA = 1,      /* 1 plane, B G R A bytes */
    ZQ_PIXEL_FORMAT_NV12 = 2,      /* Y, then interleaved UV at half width and height */
    ZQ_PIXEL_FORMAT_P010 = 3,      /* NV12 layout, 16-bit samples with 10 bits at the top */
    ZQ_PIXEL_FORMAT_I420 = 4,      /* Y, U, V; chroma at half width and height */
    ZQ_PIXEL_FORMAT_I420P10LE = 5, /* I420 layout, 16-bit little-endian samples, 10 bits at the bottom */
    ZQ_PIXEL_FORMAT_I422 = 6,      /* Y, U, V; chroma at half width, full height */
    ZQ_PIXEL_FORMAT_I444 = 7       /* Y, U, V at full size */
};

#define ZQ_PIXEL_BUFFER_MAX_PLANES 4

typedef struct ZQPixelBuffer {
    uint32_t struct_size; /* sizeof(ZQPixelBuffer) of the maker */
    int32_t format;       /* ZQ_PIXEL_FORMAT_* */
    int32_t width;
    int32_t height;
    int32_t plane_count;
    int32_t refcount;     /* owned by retain/release; atomic */
    uint8_t* data[ZQ_PIXEL_BUFFER_MAX_PLANES];
    int32_t stride[ZQ_PIXEL_BUFFER_MAX_PLANES];       /* bytes per row */
    int32_t plane_width[ZQ_PIXEL_BUFFER_MAX_PLANES];  /* elements per row (a UV pair is one) */
    int32_t plane_height[ZQ_PIXEL_BUFFER_MAX_PLANES];
    /* Colour description in ISO/IEC 23091-2 code points (the numbers ffmpeg uses). */
    int32_t color_space;     /* matrix coefficients, 2 = unspecified */
    int32_t color_range;     /* 0 unspecified, 1 limited (video), 2 full */
    int32_t color_transfer;  /* 2 = unspecified */
    int32_t color_primaries; /* 2 = unspecified */
    void (*retain)(struct ZQPixelBuffer* buffer);
    void (*release)(struct ZQPixelBuffer* buffer);
    void* opaque; /* the maker's own data */
    /* Where chroma samples sit (ffmpeg's numbers: 0 unspecified, 1 left, 2 centre, 3 top left, ...).
     * Read only when struct_size covers it. */
    int32_t chroma_location;
} ZQPixelBuffer;

static inline void zq_pixel_buffer_retain(ZQPixelBuffer* b) {
    if (b && b->retain) b->retain(b);
}

static inline void zq_pixel_buffer_release(ZQPixelBuffer* b) {
    if (b && b->release) b->release(b);
}

/* Bytes per element of a plane, 0 for an unknown format or plane. */
static inline int32_t zq_pixel_format_bytes_per_element(int32_t format, int32_t plane) {
    switch (format) {
    case ZQ_PIXEL_FORMAT_BGRA: return plane == 0 ? 4 : 0;
    case ZQ_PIXEL_FORMAT_NV12: return plane == 0 ? 1 : plane == 1 ? 2 : 0;
    case ZQ_PIXEL_FORMAT_P010: return plane == 0 ? 2 : plane == 1 ? 4 : 0;
    case ZQ_PIXEL_FORMAT_I420:
    case ZQ_PIXEL_FORMAT_I422:
    case ZQ_PIXEL_FORMAT_I444: return plane < 3 ? 1 : 0;
    case ZQ_PIXEL_FORMAT_I420P10LE: return plane < 3 ? 2 : 0;
    default: return 0;
    }
}

static inline int32_t zq_pixel_format_plane_count(int32_t format) {
    switch (format) {
    case ZQ_PIXEL_FORMAT_BGRA: return 1;
    case ZQ_PIXEL_FORMAT_NV12:
    case ZQ_PIXEL_FORMAT_P010: return 2;
    case ZQ_PIXEL_FORMAT_I420:
    case ZQ_PIXEL_FORMAT_I420P10LE:
    case ZQ_PIXEL_FORMAT_I422:
    case ZQ_PIXEL_FORMAT_I444: return 3;
    default: return 0;
    }
}

/* Size of plane `plane` of a w x h picture; chroma rounds up so odd sizes keep their edge. */
static inline void zq_pixel_format_plane_size(int32_t format, int32_t plane, int32_t w, int32_t h,
                                              int32_t* pw, int32_t* ph) {
    int32_t sx = 0, sy = 0;
    if (plane > 0) {
        if (format == ZQ_PIXEL_FORMAT_I422) sx = 1;
        else if (format != ZQ_PIXEL_FORMAT_I444) { sx = 1; sy = 1; }
    }
    *pw = (w + (1 << sx) - 1) >> sx;
    *ph = (h + (1 << sy) - 1) >> sy;
}

static inline void zq_pixel_buffer_cpu_retain_(ZQPixelBuffer* b) {
    __atomic_add_fetch(&b->refcount, 1, __ATOMIC_RELAXED);
}

static inline void zq_pixel_buffer_cpu_release_(ZQPixelBuffer* b) {
    if (__atomic_sub_fetch(&b->refcount, 1, __ATOMIC_ACQ_REL) == 0) free(b);
}

/* A buffer with zeroed CPU planes (rows 64-byte aligned) and one reference; null on a
 * bad format or size, or when memory runs out. */
static inline ZQPixelBuffer* zq_pixel_buffer_create_cpu(int32_t format, int32_t w, int32_t h) {
    enum { ALIGN = 64 };
    int32_t planes = zq_pixel_format_plane_count(format);
    size_t offsets[ZQ_PIXEL_BUFFER_MAX_PLANES];
    int32_t strides[ZQ_PIXEL_BUFFER_MAX_PLANES], pws[ZQ_PIXEL_BUFFER_MAX_PLANES], phs[ZQ_PIXEL_BUFFER_MAX_PLANES];
    size_t total = (sizeof(ZQPixelBuffer) + ALIGN - 1) / ALIGN * ALIGN;
    ZQPixelBuffer* b;
    int32_t i;
    if (planes == 0 || w <= 0 || h <= 0 || w > 65536 || h > 65536) return NULL;
    for (i = 0; i < planes; ++i) {
        zq_pixel_format_plane_size(format, i, w, h, &pws[i], &phs[i]);
        strides[i] = (pws[i] * zq_pixel_format_bytes_per_element(format, i) + ALIGN - 1) / ALIGN * ALIGN;
        offsets[i] = total;
        total += (size_t)strides[i] * (size_t)phs[i];
    }
    b = (ZQPixelBuffer*)aligned_alloc(ALIGN, (total + ALIGN - 1) / ALIGN * ALIGN);
    if (!b) return NULL;
    memset(b, 0, total);
    b->struct_size = sizeof(ZQPixelBuffer);
    b->format = format;
    b->width = w;
    b->height = h;
    b->plane_count = planes;
    b->refcount = 1;
    for (i = 0; i < planes; ++i) {
        b->data[i] = (uint8_t*)b + offsets[i];
        b->stride[i] = strides[i];
        b->plane_width[i] = pws[i];
        b->plane_height[i] = phs[i];
    }
    b->color_space = 2;
    b->color_range = 0;
    b->color_transfer = 2;
    b->color_primaries = 2;
    b->retain = zq_pixel_buffer_cpu_retain_;
    b->release = zq_pixel_buffer_cpu_release_;
    return b;
}

#ifdef __cplusplus
}
#endif

#endif /* ZQ_PIXEL_BUFFER_H */
