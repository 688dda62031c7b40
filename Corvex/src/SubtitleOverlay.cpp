#include "SubtitleOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Corvex/AppleLogger.h"
#include "SubtitleTracks.h"
#include "ZQPixelBuffer.h"

namespace Corvex {
namespace {

const char* kVertex = R"(#version 150 core
in vec2 aPos;
in vec2 aTex;
out vec2 vTex;
void main() {
    vTex = aTex;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

const char* kPixel = R"(#version 150 core
in vec2 vTex;
out vec4 fragColor;
uniform sampler2DRect texY;
uniform vec2 uSize;
void main() {
    fragColor = texture(texY, vTex * uSize);
}
)";

}  // namespace

SubtitleOverlay::~SubtitleOverlay() { release(); }

void SubtitleOverlay::release()
{
    if (m_texture)
        m_texture->release();
    if (m_vs)
        m_vs->release();
    if (m_ps)
        m_ps->release();
    m_texture = nullptr;
    m_vs = m_ps = nullptr;
    m_uploaded = false;
}

bool SubtitleOverlay::ensure(rs::IRenderSystem* rs)
{
    if (m_failed)
        return false;
    if (m_vs && m_ps && m_texture)
        return true;
    m_vs = rs->createShader(rs::ShaderType_Vertex);
    m_ps = rs->createShader(rs::ShaderType_Pixel);
    m_texture = rs->createTexture();
    if (!m_vs || !m_ps || !m_texture || !m_vs->compile(kVertex, int(std::strlen(kVertex)), "main") ||
        !m_ps->compile(kPixel, int(std::strlen(kPixel)), "main")) {
        corvexLog("SubtitleOverlay, shaders failed: %s", m_ps && m_ps->errorMessage() ? m_ps->errorMessage() : "");
        release();
        m_failed = true;
        return false;
    }
    m_point = m_ps->getResourceBindingPoint("texY", nullptr);
    return true;
}

std::shared_ptr<const SubtitleWorker::Image> SubtitleOverlay::imageFor(const std::shared_ptr<SubtitleTracks>& tracks,
                                                                       int64_t pictureMs, int viewWidth, int viewHeight,
                                                                       double sx, double sy)
{
    const int width = int(std::lround(sx * viewWidth));
    const int height = int(std::lround(sy * viewHeight));
    if (!tracks || width <= 0 || height <= 0)
        return nullptr;
    // The letter-box strips below and right of the picture count toward the controls' margins.
    m_worker.request(tracks, pictureMs, width, height, int(std::lround((1 - sy) * viewHeight / 2)),
                     int(std::lround((1 - sx) * viewWidth / 2)));
    std::shared_ptr<const SubtitleWorker::Image> image = m_worker.latest();
    // An image made for a picture far from this one (a seek while a render runs) waits for its successor.
    constexpr int64_t kStaleMs = 1000;
    if (!image || !image->shown || std::llabs(image->ms - pictureMs) > kStaleMs || image->width <= 0 ||
        image->height <= 0) {
        m_worker.drawn(image && !image->shown ? image->serial : 0);
        return nullptr;
    }
    return image;
}

bool SubtitleOverlay::drawInto(const CXImageTarget& target, const std::shared_ptr<SubtitleTracks>& tracks,
                               int64_t pictureMs, double sx, double sy)
{
    if (!target.bits || target.width <= 0 || target.height <= 0)
        return false;
    const std::shared_ptr<const SubtitleWorker::Image> image =
        imageFor(tracks, pictureMs, target.width, target.height, sx, sy);
    if (!image)
        return false;
    // The box inside the picture's rectangle, scaled from the image's picture size to this one's (the
    // two differ only while a render for a new size runs).
    const double left = (1 - sx) * target.width / 2, top = (1 - sy) * target.height / 2;
    const double kx = sx * target.width / image->width, ky = sy * target.height / image->height;
    const int x0 = int(std::lround(left + image->x * kx)), x1 = int(std::lround(left + (image->x + image->boxWidth) * kx));
    const int y0 = int(std::lround(top + image->y * ky)), y1 = int(std::lround(top + (image->y + image->boxHeight) * ky));
    if (x1 <= x0 || y1 <= y0) {
        m_worker.drawn(image->serial);
        return false;
    }
    const uint8_t* box = image->bgra->data();
    for (int y = std::max(y0, 0); y < std::min(y1, target.height); ++y) {
        const int by = std::min(image->boxHeight - 1, int(int64_t(y - y0) * image->boxHeight / (y1 - y0)));
        const uint8_t* row = box + size_t(by) * image->boxWidth * 4;
        uint8_t* out = target.bits + size_t(y) * target.stride;
        for (int x = std::max(x0, 0); x < std::min(x1, target.width); ++x) {
            const int bx = std::min(image->boxWidth - 1, int(int64_t(x - x0) * image->boxWidth / (x1 - x0)));
            const uint8_t* p = row + size_t(bx) * 4;
            const int a = p[3];
            if (a == 0)
                continue;
            uint8_t* q = out + size_t(x) * 4;
            for (int c = 0; c < 3; ++c)
                q[c] = uint8_t((p[c] * a + q[c] * (255 - a) + 127) / 255);
        }
    }
    m_worker.drawn(image->serial);
    return true;
}

bool SubtitleOverlay::draw(rs::IRenderSystem* rs, const std::shared_ptr<SubtitleTracks>& tracks, int64_t pictureMs,
                           int viewWidth, int viewHeight, double sx, double sy)
{
    if (!rs)
        return false;
    const std::shared_ptr<const SubtitleWorker::Image> image = imageFor(tracks, pictureMs, viewWidth, viewHeight, sx, sy);
    if (!image)
        return false;
    if (!ensure(rs)) {
        m_worker.drawn(0);
        return false;
    }
    const int boxWidth = image->boxWidth, boxHeight = image->boxHeight;
    if (image->serial != m_uploadedSerial || !m_uploaded) {
        ZQPixelBuffer* pb = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_BGRA, boxWidth, boxHeight);
        if (!pb)
            return false;
        for (int y = 0; y < boxHeight; ++y)
            std::memcpy(pb->data[0] + size_t(y) * pb->stride[0], image->bgra->data() + size_t(y) * boxWidth * 4,
                        size_t(boxWidth) * 4);
        m_uploaded = m_texture->createFromSharedHandle(pb);
        zq_pixel_buffer_release(pb);
        if (!m_uploaded)
            return false;
        m_uploadedSerial = image->serial;
    }
    m_worker.drawn(image->serial);
    // The box's corners inside the picture's rectangle (of the image's size, scaled to this
    // one's); picture rows run top down.
    const double w = image->width, h = image->height;
    const float x0 = float(-sx + 2 * sx * image->x / w);
    const float x1 = float(-sx + 2 * sx * (image->x + boxWidth) / w);
    const float y0 = float(sy - 2 * sy * image->y / h);
    const float y1 = float(sy - 2 * sy * (image->y + boxHeight) / h);
    float pos[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
    float tex[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    auto* vs = static_cast<rs::IVertexShader*>(m_vs);
    vs->setVertexNum(4);
    vs->updateVertexByName("aPos", pos, 8, 0, 4);
    vs->updateVertexByName("aTex", tex, 8, 0, 4);
    float size[2] = {float(boxWidth), float(boxHeight)};
    m_ps->setValue("uSize", size, 8);
    m_texture->bindEx(rs::ShaderType_Pixel, m_point, 0);
    rs->setBlendFunc(rs::BlendTarget_Color, rs::Blend_SrcAlpha, rs::BlendOp_Add, rs::Blend_InvSrcAlpha);
    rs->setBlendFunc(rs::BlendTarget_Alpha, rs::Blend_One, rs::BlendOp_Add, rs::Blend_InvSrcAlpha);
    rs->enableAlphaBlend(true);
    rs->enableDepthTest(false);
    m_vs->apply();
    m_ps->apply();
    rs::DrawVertexCommand cmd{0, 4};
    rs->drawDirect(rs::PrimitiveType_TriangleStrip, &cmd);
    rs->enableAlphaBlend(false);
    return true;
}

}  // namespace Corvex
