#include "SubtitleOverlay.h"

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

bool SubtitleOverlay::draw(rs::IRenderSystem* rs, const std::shared_ptr<SubtitleTracks>& tracks, int64_t pictureMs,
                           int viewWidth, int viewHeight, double sx, double sy)
{
    const int width = int(std::lround(sx * viewWidth));
    const int height = int(std::lround(sy * viewHeight));
    if (!rs || !tracks || width <= 0 || height <= 0)
        return false;
    // The letter-box strips below and right of the picture count toward the controls' margins.
    m_worker.request(tracks, pictureMs, width, height, int(std::lround((1 - sy) * viewHeight / 2)),
                     int(std::lround((1 - sx) * viewWidth / 2)));
    const std::shared_ptr<const SubtitleWorker::Image> image = m_worker.latest();
    // An image made for a picture far from this one (a seek while a render runs) waits for its successor.
    constexpr int64_t kStaleMs = 1000;
    if (!image || !image->shown || std::llabs(image->ms - pictureMs) > kStaleMs || image->width <= 0 ||
        image->height <= 0 || !ensure(rs)) {
        m_worker.drawn(image && !image->shown ? image->serial : 0);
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
