#include "FrameRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "Corvex/AppleLogger.h"
#include "Corvex/CXRenderView.h"
#include "ModuleLoader.h"
#include "PictureColour.h"
#include "RSViewDescriptor.h"
#include "SubtitleOverlay.h"

namespace Corvex {
namespace {

const char* kVertexSource = R"(#version 150 core
in vec2 aPos;
in vec2 aTex;
out vec2 vTex;
void main() {
    vTex = aTex;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// Planes are rectangle textures (texel coordinates). KIND, TONE, BLEND and GAMUT are fixed per
// program because a software rasteriser runs every branch of a uniform test. KIND: 0 three YUV
// planes, 1 NV12, 2 BGRA. uYuv turns samples into RGB by the picture's matrix and range (its fourth
// column the offsets), uChromaShift places chroma by its siting. HDR sources (TONE 1 PQ, 2 HLG) are
// tone-mapped to SDR BT.709; GAMUT converts other primaries to BT.709 in linear light. BLEND mixes
// the previous picture (tex*2) with the newest by uMix. uColour holds the picture adjustments.
const char* kPixelHeader = "#version 150 core\n";
const char* kPixelBody = R"(
in vec2 vTex;
out vec4 fragColor;
uniform sampler2DRect texY;
uniform sampler2DRect texU;
uniform sampler2DRect texV;
#if BLEND
uniform sampler2DRect texY2;
uniform sampler2DRect texU2;
uniform sampler2DRect texV2;
uniform float uMix;
#endif
uniform vec2 uSizeY;
uniform vec2 uSizeU;
uniform vec2 uSizeV;
uniform mat4 uYuv;
uniform vec2 uChromaShift;
uniform float uSampleScale;
uniform mat4 uColour;
#if GAMUT
uniform mat4 uToDisplay;
// The SDR display's curve (BT.1886 with a zero black level) and its inverse.
vec3 sdrToLinear(vec3 e) {
    return pow(e, vec3(2.4));
}
vec3 linearToSdr(vec3 l) {
    return pow(l, vec3(1.0 / 2.4));
}
#endif

vec3 picture(sampler2DRect ty, sampler2DRect tu, sampler2DRect tv) {
#if KIND == 2
    return texture(ty, vTex * uSizeY).rgb;
#else
    float y = texture(ty, vTex * uSizeY).r;
#if KIND == 1
    vec2 uv = texture(tu, vTex * uSizeU + uChromaShift).rg;
#else
    vec2 uv = vec2(texture(tu, vTex * uSizeU + uChromaShift).r, texture(tv, vTex * uSizeV + uChromaShift).r);
#endif
    return (uYuv * vec4(vec3(y, uv) * uSampleScale, 1.0)).rgb;
#endif
}

#if TONE > 0
// Display light in units of SDR white (203 cd/m2).
vec3 toLinear(vec3 e) {
    e = clamp(e, 0.0, 1.0);
#if TONE == 1
    vec3 p = pow(e, vec3(1.0 / 78.84375));
    vec3 l = pow(max(p - 0.8359375, 0.0) / (18.8515625 - 18.6875 * p), vec3(1.0 / 0.1593017578125));
    return l * (10000.0 / 203.0);
#else
    vec3 s = mix(e * e / 3.0, (exp((e - 0.55991073) / 0.17883277) + 0.28466892) / 12.0, step(0.5, e));
    float ys = dot(s, vec3(0.2627, 0.6780, 0.0593));
    return s * pow(max(ys, 1e-6), 0.2) * (1000.0 / 203.0);
#endif
}
vec3 toneMap(vec3 e) {
    vec3 l = toLinear(e);
    // BT.2020 to BT.709 primaries, then a curve on luminance that keeps everything up to 80% of
    // SDR white and rolls the highlights off smoothly toward white.
    l = mat3(1.6605, -0.1246, -0.0182, -0.5876, 1.1329, -0.1006, -0.0728, -0.0083, 1.1187) * l;
    float lum = max(dot(l, vec3(0.2126, 0.7152, 0.0722)), 1e-6);
    const float knee = 0.8;
    float over = max(lum - knee, 0.0);
    float mapped = lum <= knee ? lum : knee + (1.0 - knee) * over / (over + (1.0 - knee));
    l = clamp(l * (mapped / lum), 0.0, 1.0);
    return pow(l, vec3(1.0 / 2.2));
}
#endif

void main() {
    vec3 rgb = picture(texY, texU, texV);
#if BLEND
    rgb = mix(picture(texY2, texU2, texV2), rgb, uMix);
#endif
#if TONE > 0
    rgb = toneMap(rgb);
#endif
#if GAMUT
    rgb = linearToSdr(clamp((uToDisplay * vec4(sdrToLinear(clamp(rgb, 0.0, 1.0)), 1.0)).rgb, 0.0, 1.0));
#endif
    rgb = (uColour * vec4(clamp(rgb, 0.0, 1.0), 1.0)).rgb;
    fragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
)";

}  // namespace

namespace {
std::atomic<int> g_liveRenderers{0};
}  // namespace

FrameRenderer::FrameRenderer() { ++g_liveRenderers; }
FrameRenderer::~FrameRenderer()
{
    release();
    --g_liveRenderers;
}
int FrameRenderer::liveCount() { return g_liveRenderers.load(); }

void FrameRenderer::release()
{
    m_overlay.reset();
    for (rs::ITexture*& t : m_textures) {
        if (t)
            t->release();
        t = nullptr;
    }
    m_texture = m_previous = nullptr;
    if (m_vs)
        m_vs->release();
    m_vs = nullptr;
    for (auto& byKind : m_pixel)
        for (auto& byTone : byKind)
            for (auto& byBlend : byTone)
                for (PixelProgram& p : byBlend) {
                    if (p.shader)
                        p.shader->release();
                    p = PixelProgram{};
                }
    if (m_rs)
        m_rs->release();
    m_rs = nullptr;
    m_width = m_height = 0;
}

bool FrameRenderer::ensure(int width, int height)
{
    if (m_failed)
        return false;
    if (m_rs) {
        if (width != m_width || height != m_height) {
            m_rs->resize(width, height);
            m_width = width;
            m_height = height;
        }
        return true;
    }
    const Modules& mods = modules();
    if (!mods.createRender) {
        corvexLog("FrameRenderer, render system not available: %s", mods.velkorError.c_str());
        m_failed = true;
        return false;
    }
    m_rs = mods.createRender();
    rs::ViewDescriptor view{};
    view.size = sizeof view;
    view.kind = rs::ViewKind_HostContext;
    view.width = width;
    view.height = height;
    view.scale = 1;
    rs::RenderSystemCreationParam param{};
    param.width = width;
    param.height = height;
    param.sampleCount = 1;
    param.colorType = rs::ColorType_RGBA;
    if (!m_rs || !m_rs->initialize(&view, &param, nullptr)) {
        corvexLog("FrameRenderer, render system initialize failed");
        if (m_rs)
            m_rs->release();
        m_rs = nullptr;
        m_failed = true;
        return false;
    }
    m_width = width;
    m_height = height;
    m_vs = m_rs->createShader(rs::ShaderType_Vertex);
    if (!m_vs || !m_vs->compile(kVertexSource, int(std::strlen(kVertexSource)), "main")) {
        corvexLog("FrameRenderer, vertex shader compile failed: %s", m_vs && m_vs->errorMessage() ? m_vs->errorMessage() : "");
        release();
        m_failed = true;
        return false;
    }
    m_softwareRasteriser = isSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    corvexLog("FrameRenderer, render system ready %dx%d", width, height);
    return true;
}

FrameRenderer::PixelProgram* FrameRenderer::pixelProgram(int kind, int tone, int blend, int gamut)
{
    PixelProgram& p = m_pixel[kind][tone][blend][gamut];
    if (p.shader || p.failed)
        return p.shader ? &p : nullptr;
    std::string source = std::string(kPixelHeader) + "#define KIND " + std::to_string(kind) + "\n#define TONE " +
                         std::to_string(tone) + "\n#define BLEND " + std::to_string(blend) + "\n#define GAMUT " +
                         std::to_string(gamut) + "\n" + kPixelBody;
    p.shader = m_rs->createShader(rs::ShaderType_Pixel);
    if (!p.shader || !p.shader->compile(source.c_str(), int(source.size()), "main")) {
        corvexLog("FrameRenderer, pixel shader %d compile failed: %s", kind,
                  p.shader && p.shader->errorMessage() ? p.shader->errorMessage() : "");
        if (p.shader)
            p.shader->release();
        p.shader = nullptr;
        p.failed = true;
        return nullptr;
    }
    p.pointY = p.shader->getResourceBindingPoint("texY", nullptr);
    p.pointU = p.shader->getResourceBindingPoint("texU", nullptr);
    p.pointV = p.shader->getResourceBindingPoint("texV", nullptr);
    if (blend) {
        p.pointY2 = p.shader->getResourceBindingPoint("texY2", nullptr);
        p.pointU2 = p.shader->getResourceBindingPoint("texU2", nullptr);
        p.pointV2 = p.shader->getResourceBindingPoint("texV2", nullptr);
    }
    return &p;
}

bool FrameRenderer::packChroma(const ZQPixelBuffer& picture, ZQPixelBuffer& packed)
{
    if (picture.struct_size < sizeof(ZQPixelBuffer) || picture.format != ZQ_PIXEL_FORMAT_I420 ||
        picture.plane_count != 3)
        return false;
    const int w = picture.plane_width[1], h = picture.plane_height[1];
    if (w <= 0 || h <= 0 || picture.plane_width[2] != w || picture.plane_height[2] != h || !picture.data[1] ||
        !picture.data[2] || picture.stride[1] < w || picture.stride[2] < w)
        return false;
    m_chroma.resize(size_t(w) * 2 * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* u = picture.data[1] + size_t(y) * picture.stride[1];
        const uint8_t* v = picture.data[2] + size_t(y) * picture.stride[2];
        uint8_t* out = m_chroma.data() + size_t(y) * 2 * w;
        int x = 0;
#ifdef __SSE2__
        for (; x + 16 <= w; x += 16) {
            const __m128i us = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x));
            const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi8(us, vs));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 16), _mm_unpackhi_epi8(us, vs));
        }
#endif
        for (; x < w; ++x) {
            out[2 * x] = u[x];
            out[2 * x + 1] = v[x];
        }
    }
    packed = picture;
    packed.format = ZQ_PIXEL_FORMAT_NV12;
    packed.plane_count = 2;
    packed.data[1] = m_chroma.data();
    packed.stride[1] = w * 2;
    packed.data[2] = nullptr;
    packed.stride[2] = 0;
    packed.plane_width[2] = packed.plane_height[2] = 0;
    // Uploads copy the samples at once: nothing holds this description afterwards.
    packed.retain = nullptr;
    packed.release = nullptr;
    return true;
}

bool FrameRenderer::draw(const ZQPixelBuffer* picture, int viewWidth, int viewHeight, unsigned hostFramebuffer,
                         int64_t ptsMs, int* followUpMs)
{
    if (followUpMs)
        *followUpMs = 0;
    if (viewWidth <= 0 || viewHeight <= 0 || !ensure(viewWidth, viewHeight))
        return false;
    float mix = 1.f;
    ZQPixelBuffer packed;
    if (picture) {
        // The render system refills a texture's planes in place while the format and size stay, and makes new
        // ones only when they change. Two take turns while pictures are blended, so the one before the newest
        // stays; otherwise one is refilled and the other, a whole picture's worth, goes.
        rs::ITexture* next = m_texture ? m_texture : m_textures[0];
        if (m_options.interpolate) {
            next = m_texture == m_textures[0] ? m_textures[1] : m_textures[0];
        } else {
            rs::ITexture*& idle = next == m_textures[0] ? m_textures[1] : m_textures[0];
            if (idle) {
                idle->release();
                idle = nullptr;
            }
            m_previous = nullptr;
        }
        if (next == m_textures[0] && !m_textures[0])
            next = m_textures[0] = m_rs->createTexture();
        else if (next == m_textures[1] && !m_textures[1])
            next = m_textures[1] = m_rs->createTexture();
        const bool pack = m_chromaPacking == ChromaPacking::Packed ||
                          (m_chromaPacking == ChromaPacking::Automatic && m_softwareRasteriser);
        if (pack && packChroma(*picture, packed))
            picture = &packed;
        if (next && next->createFromSharedHandle(const_cast<ZQPixelBuffer*>(picture))) {
            const bool sameLayout = m_texture && m_texture != next && m_format == picture->format &&
                                    m_picWidth == picture->width && m_picHeight == picture->height;
            m_previous = sameLayout ? m_texture : nullptr;
            m_previousPts = m_pts;
            m_texture = next;
            m_pts = ptsMs;
            m_format = picture->format;
            m_tags = *picture;
            m_planes = picture->plane_count;
            m_picWidth = picture->width;
            m_picHeight = picture->height;
            for (int i = 0; i < 3; ++i) {
                m_planeW[i] = i < m_planes ? picture->plane_width[i] : 1;
                m_planeH[i] = i < m_planes ? picture->plane_height[i] : 1;
            }
            // Sources of up to 30 pictures a second get an in-between picture: the even blend of
            // the last two now, the new one half a frame later.
            const int64_t gap = m_pts - m_previousPts;
            // The source's own pace is the shortest gap seen since the picture changed shape or time
            // went back: a picture dropped as late doubles one gap without making the source slower.
            if (!m_previous || gap <= 0)
                m_sourceGap = 0;
            else if (m_sourceGap <= 0 || gap < m_sourceGap)
                m_sourceGap = gap;
            m_followUpPending = false;
            if (m_options.interpolate && m_previous && m_sourceGap >= 30 && m_sourceGap <= 120 && gap <= 120) {
                mix = 0.5f;
                m_followUpPending = true;
                ++m_blendedDraws;
                if (followUpMs)
                    *followUpMs = int(gap / 2);
            }
        }
    } else if (m_followUpPending) {
        m_followUpPending = false;
    }

    // Drawn straight into the host's framebuffer: a back buffer of our own would cost one more
    // full-view copy per picture.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostFramebuffer);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_rs->setViewport(m_width, m_height);

    // P010 lays its chroma out as NV12 does, in one plane of pairs.
    const int kind = m_format == ZQ_PIXEL_FORMAT_BGRA                                         ? 2
                     : m_format == ZQ_PIXEL_FORMAT_NV12 || m_format == ZQ_PIXEL_FORMAT_P010 ? 1
                                                                                            : 0;
    const int tone = kind != 2 && !m_options.hdrOutput ? std::clamp(m_options.hdrTransfer, 0, 2) : 0;
    const int blend = mix < 1.f && m_previous ? 1 : 0;
    const PictureColour colour = pictureColour(m_tags, tone);
    const int gamut = kind != 2 && tone == 0 && colour.convertsPrimaries ? 1 : 0;
    PixelProgram* program =
        m_texture && m_picWidth > 0 && m_picHeight > 0 ? pixelProgram(kind, tone, blend, gamut) : nullptr;
    if (program) {
        double sx = 1.0, sy = 1.0;
        letterBox(m_adjust, m_picWidth, m_picHeight, m_width, m_height, sx, sy);
        // Strip order: top-left, bottom-left, top-right, bottom-right; texture rows run top down.
        float pos[8] = {float(-sx), float(sy), float(-sx), float(-sy), float(sx), float(sy), float(sx), float(-sy)};
        const float corners[8] = {0, 0, 0, 1, 1, 0, 1, 1};
        float tex[8];
        for (int i = 0; i < 4; ++i)
            sourcePoint(m_adjust, corners[i * 2], corners[i * 2 + 1], tex[i * 2], tex[i * 2 + 1]);
        auto* vs = static_cast<rs::IVertexShader*>(m_vs);
        vs->setVertexNum(4);
        vs->updateVertexByName("aPos", pos, 8, 0, 4);
        vs->updateVertexByName("aTex", tex, 8, 0, 4);
        rs::IShader* ps = program->shader;
        float sizeY[2] = {float(m_planeW[0]), float(m_planeH[0])};
        float sizeU[2] = {float(m_planeW[1]), float(m_planeH[1])};
        float sizeV[2] = {float(m_planeW[2]), float(m_planeH[2])};
        float m3[9];
        colourMatrix(m_adjust, m3, colour.luma);
        // Column-major 4x4 of the 3x3 colour matrix.
        float adjust[16] = {m3[0], m3[3], m3[6], 0, m3[1], m3[4], m3[7], 0, m3[2], m3[5], m3[8], 0, 0, 0, 0, 1};
        // Column-major: the 3x3 matrix, then its product with the offsets as the fourth column.
        const float* m = colour.m;
        const float* o = colour.offset;
        float yuv[16] = {m[0], m[3], m[6], 0, m[1], m[4], m[7], 0, m[2], m[5], m[8], 0,
                         m[0] * o[0] + m[1] * o[1] + m[2] * o[2], m[3] * o[0] + m[4] * o[1] + m[5] * o[2],
                         m[6] * o[0] + m[7] * o[1] + m[8] * o[2], 1};
        // 16-bit planes hold 10-bit samples at the bottom (I420P10) or the top (P010).
        float sampleScale = m_format == ZQ_PIXEL_FORMAT_I420P10LE ? 65535.f / 1023.f
                            : m_format == ZQ_PIXEL_FORMAT_P010    ? 65535.f / 65472.f
                                                                  : 1.f;
        float shift[2] = {colour.chromaShift[0], colour.chromaShift[1]};
        ps->setValue("uYuv", yuv, 64);
        ps->setValue("uChromaShift", shift, 8);
        ps->setValue("uSampleScale", &sampleScale, 4);
        if (gamut) {
            const float* d = colour.toDisplay;
            float toDisplay[16] = {d[0], d[3], d[6], 0, d[1], d[4], d[7], 0, d[2], d[5], d[8], 0, 0, 0, 0, 1};
            ps->setValue("uToDisplay", toDisplay, 64);
        }
        ps->setValue("uSizeY", sizeY, 8);
        ps->setValue("uSizeU", sizeU, 8);
        ps->setValue("uSizeV", sizeV, 8);
        ps->setValue("uColour", adjust, 64);
        m_texture->bindEx(rs::ShaderType_Pixel, program->pointY, 0);
        if (m_planes > 1)
            m_texture->bindEx(rs::ShaderType_Pixel, program->pointU, 1);
        if (m_planes > 2)
            m_texture->bindEx(rs::ShaderType_Pixel, program->pointV, 2);
        if (blend) {
            ps->setValue("uMix", &mix, 4);
            m_previous->bindEx(rs::ShaderType_Pixel, program->pointY2, 0);
            if (m_planes > 1)
                m_previous->bindEx(rs::ShaderType_Pixel, program->pointU2, 1);
            if (m_planes > 2)
                m_previous->bindEx(rs::ShaderType_Pixel, program->pointV2, 2);
        }
        m_rs->enableAlphaBlend(false);
        m_rs->enableDepthTest(false);
        m_vs->apply();
        ps->apply();
        rs::DrawVertexCommand cmd{0, 4};
        m_rs->drawDirect(rs::PrimitiveType_TriangleStrip, &cmd);
        if (m_subtitles) {
            if (!m_overlay)
                m_overlay = std::make_unique<SubtitleOverlay>();
            m_overlay->draw(m_rs, m_subtitles, m_pts, m_width, m_height, sx, sy);
        }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, hostFramebuffer);
    return true;
}

}  // namespace Corvex
