// Tables from the render-system state enumerations to OpenGL; a value outside a
// table takes the table's fixed default.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

namespace rs {

GLenum GLComparisonFunc(int32_t func);  // default: always
GLenum GLStencilOp(int32_t op);         // default: keep
GLenum GLBlendFactor(int32_t factor);   // default: zero
GLenum GLBlendOp(int32_t op);           // default: add

}  // namespace rs
