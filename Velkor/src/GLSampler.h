// A sampler without effect: textures carry their own sampling parameters.
#pragma once

#include "IRenderSystem.h"

namespace rs {

class GLSampler final : public ISampler {
public:
    bool create(const SamplerState&) override { return false; }
    void release() override { delete this; }
    void bind(ShaderType, int) override {}
    void unbind(ShaderType, int) override {}
    void getState(SamplerState&) override {}
    void updateBorderColor(uint32_t) override {}

private:
    ~GLSampler() = default;
};

}  // namespace rs
