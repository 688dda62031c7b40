// The state tables.
#include "GLStateTables.h"

namespace rs {

namespace {
template <size_t N>
GLenum Lookup(const GLenum (&table)[N], int32_t value, GLenum fallback) {
    return value >= 1 && size_t(value) <= N ? table[value - 1] : fallback;
}
}  // namespace

GLenum GLComparisonFunc(int32_t func) {
    static const GLenum t[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return Lookup(t, func, GL_ALWAYS);
}

GLenum GLStencilOp(int32_t op) {
    static const GLenum t[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return Lookup(t, op, GL_KEEP);
}

GLenum GLBlendFactor(int32_t factor) {
    static const GLenum t[] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR,
                               GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                               GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
    return Lookup(t, factor, GL_ZERO);
}

GLenum GLBlendOp(int32_t op) {
    static const GLenum t[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return Lookup(t, op, GL_FUNC_ADD);
}

}  // namespace rs
