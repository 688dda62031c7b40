// Test support for drawing through the render system: shaders compiled from the
// test's own GLSL, a full-view quad, the back buffer read back, log lines collected.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "VelkorModule.h"

namespace velkortest {

// GLSL 150 core: positions in clip space, one vec2 per vertex.
inline const char* kQuadVertexSource = R"(#version 150 core
in vec2 position;
out vec2 uv;
void main() {
    uv = position * 0.5 + 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// The whole view as a triangle strip.
inline const float kQuad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};

inline rs::IShader* Compile(rs::IRenderSystem* r, rs::ShaderType stage, const char* source) {
    rs::IShader* s = r->createShader(stage);
    if (s && !s->compile(source, int(strlen(source)), "main")) {
        ADD_FAILURE() << "compile failed: " << s->errorMessage();
        s->release();
        return nullptr;
    }
    return s;
}

inline void SetQuad(rs::IShader* vertex) {
    auto* v = static_cast<rs::IVertexShader*>(vertex);
    v->setVertexNum(4);
    v->setValue("position", const_cast<float*>(kQuad), sizeof kQuad);
}

inline void DrawQuad(rs::IRenderSystem* r) {
    rs::DrawVertexCommand c{0, 4};
    r->drawDirect(rs::PrimitiveType_TriangleStrip, &c);
}

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

// The back buffer's pixels, bottom row first as OpenGL stores them.
struct BackBuffer {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    static BackBuffer read(rs::IRenderSystem* r) {
        BackBuffer b;
        rs::ITexture* t = r->getBackBuffer(0);
        rs::TextureCreationDesc d{};
        t->getDesc(d);
        b.width = d.width;
        b.height = d.height;
        glFinish();
        b.rgba = ReadTexture(GL_TEXTURE_2D, t->native(), GL_RGBA, GL_UNSIGNED_BYTE, size_t(d.width) * d.height * 4);
        return b;
    }
    Rgba at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline bool Near(const Rgba& a, const Rgba& b, int tolerance = 1) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// Log lines of the module, collected while the sink lives.
class LogSink {
public:
    LogSink() { Module::get().setLog(&LogSink::collect, this); }
    ~LogSink() { Module::get().setLog(nullptr, nullptr); }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_lines;
    }
    bool contains(const std::string& text) {
        for (const auto& l : lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

private:
    static void collect(const char* text, void* user) {
        auto* self = static_cast<LogSink*>(user);
        std::lock_guard<std::mutex> g(self->m_mutex);
        self->m_lines.emplace_back(text);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace velkortest
