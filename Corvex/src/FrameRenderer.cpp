#include "FrameRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Corvex/AppleLogger.h"
#include "ModuleLoader.h"
#include "RSViewDescriptor.h"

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

// Planes are rectangle textures (texel coordinates). KIND, fixed per program because a software
// rasteriser runs every branch of a uniform test: 0 three YUV planes, 1 NV12, 2 BGRA.
// Limited-range BT.601 below 720 lines, BT.709 from there (uHd).
const char* kPixelHeader = "#version 150 core\n#define KIND ";
const char* kPixelBody = R"(
in vec2 vTex;
out vec4 fragColor;
uniform sampler2DRect texY;
uniform sampler2DRect texU;
uniform sampler2DRect texV;
uniform vec2 uSizeY;
uniform vec2 uSizeU;
uniform vec2 uSizeV;
uniform int uHd;
void main() {
#if KIND == 2
    fragColor = vec4(texture(texY, vTex * uSizeY).rgb, 1.0);
#else
    float y = texture(texY, vTex * uSizeY).r;
#if KIND == 1
    vec2 uv = texture(texU, vTex * uSizeU).rg;
#else
    vec2 uv = vec2(texture(texU, vTex * uSizeU).r, texture(texV, vTex * uSizeV).r);
#endif
    y = (y - 16.0 / 255.0) * (255.0 / 219.0);
    uv = (uv - 128.0 / 255.0) * (255.0 / 224.0);
    vec3 rgb;
    if (uHd == 1) {
        rgb = vec3(y + 1.5748 * uv.y, y - 0.1873 * uv.x - 0.4681 * uv.y, y + 1.8556 * uv.x);
    } else {
        rgb = vec3(y + 1.402 * uv.y, y - 0.344136 * uv.x - 0.714136 * uv.y, y + 1.772 * uv.x);
    }
    fragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0);
#endif
}
)";

}  // namespace

FrameRenderer::~FrameRenderer() { release(); }

void FrameRenderer::release()
{
    if (m_texture)
        m_texture->release();
    m_texture = nullptr;
    if (m_vs)
        m_vs->release();
    m_vs = nullptr;
    for (PixelProgram& p : m_pixel) {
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
    corvexLog("FrameRenderer, render system ready %dx%d", width, height);
    return true;
}

FrameRenderer::PixelProgram* FrameRenderer::pixelProgram(int kind)
{
    PixelProgram& p = m_pixel[kind];
    if (p.shader || p.failed)
        return p.shader ? &p : nullptr;
    std::string source = kPixelHeader + std::to_string(kind) + kPixelBody;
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
    return &p;
}

bool FrameRenderer::draw(const ZQPixelBuffer* picture, int viewWidth, int viewHeight, unsigned hostFramebuffer)
{
    if (viewWidth <= 0 || viewHeight <= 0 || !ensure(viewWidth, viewHeight))
        return false;
    if (picture) {
        // One texture for the whole stream: the render system refills its planes in place while
        // the format and size stay, and makes new ones only when they change.
        if (!m_texture)
            m_texture = m_rs->createTexture();
        if (m_texture && m_texture->createFromSharedHandle(const_cast<ZQPixelBuffer*>(picture))) {
            m_format = picture->format;
            m_planes = picture->plane_count;
            m_picWidth = picture->width;
            m_picHeight = picture->height;
            for (int i = 0; i < 3; ++i) {
                m_planeW[i] = i < m_planes ? picture->plane_width[i] : 1;
                m_planeH[i] = i < m_planes ? picture->plane_height[i] : 1;
            }
        }
    }

    rs::ITexture* back = m_rs->getBackBuffer(0);
    if (back) {
        m_rs->setRenderTargets(1, &back, nullptr);
        back->clear(1, 0xFF000000u, 1.f, 0);
    }
    m_rs->setViewport(m_width, m_height);

    int kind = m_format == ZQ_PIXEL_FORMAT_BGRA ? 2 : m_format == ZQ_PIXEL_FORMAT_NV12 ? 1 : 0;
    PixelProgram* program = m_texture && m_picWidth > 0 && m_picHeight > 0 ? pixelProgram(kind) : nullptr;
    if (program) {
        // Letter-box the picture inside the view.
        double sx = 1.0, sy = 1.0;
        double pictureAspect = double(m_picWidth) / m_picHeight, viewAspect = double(m_width) / m_height;
        if (pictureAspect > viewAspect)
            sy = viewAspect / pictureAspect;
        else
            sx = pictureAspect / viewAspect;
        // Strip order: top-left, bottom-left, top-right, bottom-right; texture rows run top down.
        float pos[8] = {float(-sx), float(sy), float(-sx), float(-sy), float(sx), float(sy), float(sx), float(-sy)};
        float tex[8] = {0, 0, 0, 1, 1, 0, 1, 1};
        auto* vs = static_cast<rs::IVertexShader*>(m_vs);
        vs->setVertexNum(4);
        vs->updateVertexByName("aPos", pos, 8, 0, 4);
        vs->updateVertexByName("aTex", tex, 8, 0, 4);
        rs::IShader* ps = program->shader;
        int hd = m_picHeight >= 720 ? 1 : 0;
        float sizeY[2] = {float(m_planeW[0]), float(m_planeH[0])};
        float sizeU[2] = {float(m_planeW[1]), float(m_planeH[1])};
        float sizeV[2] = {float(m_planeW[2]), float(m_planeH[2])};
        ps->setValue("uHd", &hd, 4);
        ps->setValue("uSizeY", sizeY, 8);
        ps->setValue("uSizeU", sizeU, 8);
        ps->setValue("uSizeV", sizeV, 8);
        m_texture->bindEx(rs::ShaderType_Pixel, program->pointY, 0);
        if (m_planes > 1)
            m_texture->bindEx(rs::ShaderType_Pixel, program->pointU, 1);
        if (m_planes > 2)
            m_texture->bindEx(rs::ShaderType_Pixel, program->pointV, 2);
        m_rs->enableAlphaBlend(false);
        m_rs->enableDepthTest(false);
        m_vs->apply();
        ps->apply();
        rs::DrawVertexCommand cmd{0, 4};
        m_rs->drawDirect(rs::PrimitiveType_TriangleStrip, &cmd);
    }
    // The render system presents into whatever framebuffer is bound for reading.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, hostFramebuffer);
    return m_rs->swapBuffers(0);
}

}  // namespace Corvex
