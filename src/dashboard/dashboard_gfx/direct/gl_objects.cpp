/*
 * Wraps vertex and uniform buffers so that each wrapper deletes the GL buffer it owns, and builds
 * the uniform for flat drawing. Ids of 0 mean nothing is owned, which is what a moved-from
 * GlBuffer is left with.
 */
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"

namespace velmar::dashboard_gfx {
namespace {

void label_object(GLenum kind, GLuint id, std::string_view label) {
    if (!epoxy_has_gl_extension("GL_KHR_debug")) return;
    // A length of -1 tells GL the text is null-terminated, which a string_view doesn't promise.
    const std::string text(label);
    glObjectLabel(kind, id, -1, text.c_str());
}

}  // namespace

Uni flat_uni(float width, float height, float scale) {
    Uni uni;
    // For 800 x 600, x = 800 maps to 800 * 2/800 - 1 = 1 and y = 600 to 1 - 600 * 2/600 = -1, so y
    // runs down. The floor of 1 avoids dividing by zero.
    uni.mvp[0] = 2.0f / std::max(width, 1.0f);
    uni.mvp[5] = -2.0f / std::max(height, 1.0f);
    uni.mvp[10] = 1.0f;
    uni.mvp[12] = -1.0f;
    uni.mvp[13] = 1.0f;
    uni.mvp[15] = 1.0f;
    uni.params[0] = width, uni.params[1] = height, uni.params[2] = 1.0f;
    uni.params2[1] = 1.0f;  // presence
    uni.uv_rect[0] = 1.0f, uni.uv_rect[2] = 1.0f;
    uni.content[0] = width, uni.content[1] = height, uni.content[2] = scale, uni.content[3] = 1.0f;
    return uni;
}

GlBuffer::~GlBuffer() {
    if (id_) glDeleteBuffers(1, &id_);
}

GlBuffer::GlBuffer(GlBuffer&& other) noexcept
    : id_(std::exchange(other.id_, 0)), capacity_(std::exchange(other.capacity_, 0)) {}

GlBuffer& GlBuffer::operator=(GlBuffer&& other) noexcept {
    // Without this check a self-move would delete the buffer it is meant to keep.
    if (this != &other) {
        if (id_) glDeleteBuffers(1, &id_);
        id_ = std::exchange(other.id_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void GlBuffer::upload_growing(std::span<const std::uint8_t> bytes, std::string_view label) {
    if (!id_ || capacity_ < bytes.size()) {
        // Growing replaces the buffer and drops its contents, so the id can change; read id()
        // again after an upload.
        if (id_) glDeleteBuffers(1, &id_);
        capacity_ = grown_buffer_bytes(bytes.size());
        glGenBuffers(1, &id_);
        glBindBuffer(GL_ARRAY_BUFFER, id_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_DYNAMIC_DRAW);
        // A generated name becomes a buffer object only once bound, so the label comes after the
        // bind.
        label_object(GL_BUFFER, id_, label);
    }
    glBindBuffer(GL_ARRAY_BUFFER, id_);
    if (!bytes.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
}

UniBuffer::UniBuffer(std::string_view label) {
    glGenBuffers(1, &id_);
    glBindBuffer(GL_UNIFORM_BUFFER, id_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(Uni), nullptr, GL_DYNAMIC_DRAW);
    label_object(GL_BUFFER, id_, label);
}

UniBuffer::~UniBuffer() {
    if (id_) glDeleteBuffers(1, &id_);
}

void UniBuffer::write(const Uni& uni) {
    glBindBuffer(GL_UNIFORM_BUFFER, id_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(Uni), &uni);
}

}  // namespace velmar::dashboard_gfx
