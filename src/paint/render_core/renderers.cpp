/*
 * Holds the OpenGL side of both renderers. Creation builds the program, uniform buffer, vertex
 * array and vertex buffer once; each frame then fills a CPU-side list, uploads it with the screen
 * values, and draws. Quads::draw walks the live list, so the list must stay as uploaded, whereas
 * Rects::draw relies on the count saved by upload_at. Both use uniform binding 0, and each draw
 * binds its own buffer there. Compile and link failures return as RenderError, and code that
 * touches GL, destructors included, needs the context current.
 */
#include "paint/render_core/renderers.hpp"

#include <epoxy/gl.h>

#include <cstddef>

#include "base/panic.hpp"
#include "paint/render_core/shader_sources.hpp"

namespace velmar::render_core {

namespace {

constexpr GLuint kScreenBinding = 0;  // each draw binds its own renderer's buffer here

std::string shader_log(GLuint object, bool program) {
    GLint length = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating zero and is 0 when there is no log; one byte is kept so
    // that the buffer is never empty.
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (program) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    return text;
}

std::expected<GLuint, RenderError> compile(GLenum kind, const char* source, const char* label) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log goes with the shader object, so it is read before the delete.
        std::string log = shader_log(shader, false);
        glDeleteShader(shader);
        return std::unexpected(RenderError{std::string(label) + ": " + log});
    }
    return shader;
}

// The `Screen` block of a program, read from uniform binding 0, with its own buffer holding `bytes`
// of `initial` until the first upload.
GLuint make_screen_buffer(GLuint program, const float* initial, std::size_t bytes, const char* label) {
    const GLuint block = glGetUniformBlockIndex(program, "Screen");
    VELMAR_ASSERT(block != GL_INVALID_INDEX, "the 2D shaders read the Screen uniform block");
    // The binding is set from here because GLSL 330 has no binding qualifier for blocks.
    glUniformBlockBinding(program, block, kScreenBinding);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bytes), initial, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(GL_BUFFER, buffer, -1, label);
    return buffer;
}

// The buffer keeps the size it got in make_screen_buffer, and glBufferSubData cannot grow it; both
// callers pass the same sizeof(screen_) as at creation.
void write_screen_buffer(GLuint buffer, const float* values, std::size_t bytes) {
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bytes), values);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER in the bound vertex array, so
// both must be bound before this is called.
void attribute(GLuint location, GLint size, GLsizei stride, std::size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

}  // namespace

// The caller owns the returned program. Each early return deletes the GL objects created before
// it.
std::expected<std::uint32_t, RenderError> build_program(const char* label, const char* vertex, const char* fragment) {
    auto vs = compile(GL_VERTEX_SHADER, vertex, label);
    if (!vs) return std::unexpected(vs.error());
    auto fs = compile(GL_FRAGMENT_SHADER, fragment, label);
    if (!fs) {
        glDeleteShader(*vs);
        return std::unexpected(fs.error());
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, *vs);
    glAttachShader(program, *fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and disappear with the program, so it
    // alone needs tracking.
    glDeleteShader(*vs);
    glDeleteShader(*fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = shader_log(program, true);
        glDeleteProgram(program);
        return std::unexpected(RenderError{std::string(label) + ": " + log});
    }
    if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(GL_PROGRAM, program, -1, label);
    return program;
}

void set_blending() {
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Alpha uses factor one so that an opaque target stays opaque: source alpha 0.5 over 1 gives
    // 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // These switches are context-wide, so they are set again before each draw rather than assumed.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

Texture::~Texture() {
    if (id_ && owned_) glDeleteTextures(1, &id_);
}

std::shared_ptr<Texture> make_texture(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
    VELMAR_ASSERT(rgba.size() >= std::size_t{width} * height * 4, "a texture's pixels cover width x height x 4 bytes");
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // one level: complete under any filter
    // Unpack settings persist across calls, so both are set to describe tightly packed rows
    // whatever was used before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The sRGB format makes sampling return linear colour, with alpha taken as is. GL copies the
    // pixels, so the span may end after the call.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(GL_TEXTURE, id, -1, "quads texture");
    glBindTexture(GL_TEXTURE_2D, 0);
    return std::make_shared<Texture>(id, width, height);
}

std::expected<std::unique_ptr<Quads>, RenderError> Quads::create(int samples) { return make(samples, false); }
std::expected<std::unique_ptr<Quads>, RenderError> Quads::create_for_glyphs(int samples) { return make(samples, true); }

std::expected<std::unique_ptr<Quads>, RenderError> Quads::make(int samples, bool glyphs) {
    auto program = glyphs ? build_program("glyph quads shader", kGlyphsVert, kGlyphsFrag)
                          : build_program("quads shader", kQuadsVert, kQuadsFrag);
    if (!program) return std::unexpected(program.error());
    std::unique_ptr<Quads> quads(new Quads());
    quads->samples_ = samples;
    quads->program_ = *program;
    quads->uniform_ = make_screen_buffer(*program, quads->screen_, sizeof(quads->screen_),
                                         glyphs ? "glyph quads uniform" : "quads uniform");
    glUseProgram(*program);
    // Applies to the program in use, hence glUseProgram above. Unit 0 must match the unit that
    // draw activates and binds the sampler to.
    glUniform1i(glGetUniformLocation(*program, "tex"), 0);
    glGenVertexArrays(1, &quads->vao_);
    glGenBuffers(1, &quads->vbo_);
    glBindVertexArray(quads->vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quads->vbo_);
    quads->capacity_ = kInitialCapacity;
    glBufferData(GL_ARRAY_BUFFER, quads->capacity_ * sizeof(QuadVertex), nullptr, GL_DYNAMIC_DRAW);
    constexpr GLsizei kStride = sizeof(QuadVertex);
    // The locations and component counts must match the inputs of both vertex shaders, since one
    // layout serves either program.
    attribute(0, 2, kStride, offsetof(QuadVertex, position));
    attribute(1, 2, kStride, offsetof(QuadVertex, uv));
    attribute(2, 4, kStride, offsetof(QuadVertex, colour));
    attribute(3, 2, kStride, offsetof(QuadVertex, centre));
    attribute(4, 2, kStride, offsetof(QuadVertex, half_extents));
    attribute(5, 4, kStride, offsetof(QuadVertex, radii));
    glBindVertexArray(0);
    glGenSamplers(1, &quads->sampler_);
    glSamplerParameteri(quads->sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(quads->sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(quads->sampler_, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(quads->sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The glyph atlases are read trilinearly over their three levels.
    glSamplerParameteri(quads->sampler_, GL_TEXTURE_MIN_FILTER, glyphs ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameterf(quads->sampler_, GL_TEXTURE_MIN_LOD, 0.0f);
    // Level 2 is the last of the three glyph levels. While bound, the sampler's settings override
    // those stored in a texture.
    glSamplerParameterf(quads->sampler_, GL_TEXTURE_MAX_LOD, glyphs ? 2.0f : 32.0f);
    // No anisotropic filtering: glyph quads are screen-aligned and uniformly scaled, so their
    // footprint is never oblique, and some drivers (llvmpipe) filter anisotropically with a wide
    // kernel even at 1:1, which blurs thin stems and washes small text out.
    if (epoxy_has_gl_extension("GL_KHR_debug")) {
        glObjectLabel(GL_BUFFER, quads->vbo_, -1, glyphs ? "glyph quads vb" : "quads vb");
        glObjectLabel(GL_SAMPLER, quads->sampler_, -1, glyphs ? "glyph ladder sampler" : "quads sampler");
    }
    const std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Takes the place of a missing texture in draw, so a batch without one still has something to
    // bind.
    quads->white_ = make_texture(white, 1, 1);
    return quads;
}

// white_ and adopted_ are released after this body, so their textures may be deleted at this point
// too, unless shared elsewhere.
Quads::~Quads() {
    if (sampler_) glDeleteSamplers(1, &sampler_);
    if (uniform_) glDeleteBuffers(1, &uniform_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

// The id is the position in adopted_. Replacing therefore keeps ids already held by batches valid
// and points them at the new texture, because draw looks ids up late. The old texture loses this
// reference and is deleted if it was the last.
std::uint32_t Quads::adopt_background(std::shared_ptr<Texture> texture, bool replace, std::uint32_t index) {
    if (replace) {
        VELMAR_ASSERT(index < adopted_.size(), "a replaced texture id was adopted before");
        adopted_[index] = std::move(texture);
        return index;
    }
    adopted_.push_back(std::move(texture));
    return static_cast<std::uint32_t>(adopted_.size() - 1);
}

std::uint32_t Quads::upload_image(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height, bool replace,
                                  std::uint32_t index) {
    return adopt_background(make_texture(rgba, width, height), replace, index);
}

void Quads::upload(float logical_width, float logical_height, float scale) {
    const auto count = static_cast<std::uint32_t>(list_.vertices().size());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (const std::uint32_t grown = grown_capacity(capacity_, count); grown != capacity_) {
        capacity_ = grown;
        // glBufferData discards the old contents; the whole list is written next, so nothing is
        // copied over. The buffer name stays, so the vertex array needs no new setup.
        glBufferData(GL_ARRAY_BUFFER, capacity_ * sizeof(QuadVertex), nullptr, GL_DYNAMIC_DRAW);
    }
    if (count > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, count * sizeof(QuadVertex), list_.vertices().data());
    screen_[0] = logical_width;
    screen_[1] = logical_height;
    screen_[2] = scale;
    write_screen_buffer(uniform_, screen_, sizeof(screen_));
}

void Quads::draw() {
    if (list_.vertices().empty()) return;
    set_blending();
    glUseProgram(program_);
    glBindBufferBase(GL_UNIFORM_BUFFER, kScreenBinding, uniform_);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, sampler_);
    // Batches go in list order because blending makes later ones cover earlier ones.
    for (const QuadBatch& batch : list_.batches()) {
        const Texture& texture = batch.textured && batch.texture < adopted_.size() && adopted_[batch.texture]
                                     ? *adopted_[batch.texture]
                                     : *white_;
        glBindTexture(GL_TEXTURE_2D, texture.id());
        // end is exclusive: a batch from 6 to 18 draws 12 vertices, which is four triangles.
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.start), static_cast<GLsizei>(batch.end - batch.start));
    }
    // A sampler left bound would override the filtering of whatever is drawn from unit 0 next.
    glBindSampler(0, 0);
    glBindVertexArray(0);
}

std::expected<std::unique_ptr<Rects>, RenderError> Rects::create(int samples) {
    auto program = build_program("rects shader", kRectsVert, kRectsFrag);
    if (!program) return std::unexpected(program.error());
    std::unique_ptr<Rects> rects(new Rects());
    rects->samples_ = samples;
    rects->program_ = *program;
    rects->uniform_ = make_screen_buffer(*program, rects->screen_, sizeof(rects->screen_), "rects uniform");
    glGenVertexArrays(1, &rects->vao_);
    glGenBuffers(1, &rects->vbo_);
    glBindVertexArray(rects->vao_);
    glBindBuffer(GL_ARRAY_BUFFER, rects->vbo_);
    rects->capacity_ = kInitialCapacity;
    glBufferData(GL_ARRAY_BUFFER, rects->capacity_ * sizeof(RectVertex), nullptr, GL_DYNAMIC_DRAW);
    if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(GL_BUFFER, rects->vbo_, -1, "rects vb");
    constexpr GLsizei kStride = sizeof(RectVertex);
    // Five attributes of 14 floats fill the 56-byte vertex. Colour is location 4 here but 2 in
    // Quads, so the two setups are not interchangeable.
    attribute(0, 2, kStride, offsetof(RectVertex, position));
    attribute(1, 2, kStride, offsetof(RectVertex, local));
    attribute(2, 2, kStride, offsetof(RectVertex, size));
    attribute(3, 4, kStride, offsetof(RectVertex, radii));
    attribute(4, 4, kStride, offsetof(RectVertex, colour));
    glBindVertexArray(0);
    return rects;
}

Rects::~Rects() {
    if (uniform_) glDeleteBuffers(1, &uniform_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

void Rects::upload_at(float logical_width, float logical_height, float scale, float origin_x, float origin_y) {
    const auto count = static_cast<std::uint32_t>(vertices_.size());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (const std::uint32_t grown = grown_capacity(capacity_, count); grown != capacity_) {
        capacity_ = grown;
        glBufferData(GL_ARRAY_BUFFER, capacity_ * sizeof(RectVertex), nullptr, GL_DYNAMIC_DRAW);
    }
    if (count > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, count * sizeof(RectVertex), vertices_.data());
    // Saved so that vertices_ can be cleared or refilled before draw; an empty upload makes draw
    // return early.
    uploaded_ = count;
    screen_[0] = logical_width;
    screen_[1] = logical_height;
    screen_[2] = scale;
    // Indexes 0 to 3 keep the layout Quads uploads, and the origin opens the next four floats;
    // upload passes an origin of 0, 0.
    screen_[4] = origin_x;
    screen_[5] = origin_y;
    write_screen_buffer(uniform_, screen_, sizeof(screen_));
}

void Rects::draw() {
    if (uploaded_ == 0) return;
    set_blending();
    glUseProgram(program_);
    glBindBufferBase(GL_UNIFORM_BUFFER, kScreenBinding, uniform_);
    glBindVertexArray(vao_);
    // One call draws all uploaded rects, so overlaps follow push order.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uploaded_));
    glBindVertexArray(0);
}

}  // namespace velmar::render_core
