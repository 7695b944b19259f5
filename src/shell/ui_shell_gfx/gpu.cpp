#include "shell/ui_shell_gfx/gpu.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "base/log_line.hpp"
#include "base/panic.hpp"
#include "platform/gl_context.hpp"
#include "platform/window.hpp"

namespace velmar::ui_shell_gfx {

namespace {

void say(const std::string& line) { log::line("ui_shell_gfx::gpu", line); }

std::string features_text(std::uint64_t features) {
    return (features & kFeatureTimestampQuery) ? "Features(TIMESTAMP_QUERY)" : "Features(empty)";
}

bool software_renderer(const std::string& renderer) {
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (renderer.find(software) != std::string::npos) return true;
    return false;
}

std::string device_type(const std::string& renderer) { return software_renderer(renderer) ? "Cpu" : "Other"; }

// The vertex stage of the programs that draw every pixel of the viewport (the resolve's text
// as it always was: a software renderer finds its build in the shader cache by the text).
constexpr const char* kViewportVertex = R"(#version 330 core
void main() {
    // One triangle over the whole viewport.
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";

// The program of the two sources, 0 when it does not link.
GLuint link_program(const char* vertex_text, const char* fragment_text) {
    const auto compile = [](GLenum kind, const char* text) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertex_text), pixel = compile(GL_FRAGMENT_SHADER, fragment_text);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(pixel);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        program = 0;
    }
    return program;
}

// A draw of our own over the frame's state: it writes every channel with no fragment operation
// but the scissor test, and puts back what it changed when it goes.
class OwnDraw {
public:
    OwnDraw() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertices_);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask_);
        for (std::size_t index = 0; index < std::size(kOff); ++index) {
            was_on_[index] = glIsEnabled(kOff[index]);
            if (was_on_[index]) glDisable(kOff[index]);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~OwnDraw() {
        glBindVertexArray(static_cast<GLuint>(vertices_));
        glActiveTexture(static_cast<GLenum>(unit_));
        glUseProgram(static_cast<GLuint>(program_));
        glColorMask(mask_[0], mask_[1], mask_[2], mask_[3]);
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        for (std::size_t index = 0; index < std::size(kOff); ++index)
            if (was_on_[index]) glEnable(kOff[index]);
    }
    OwnDraw(const OwnDraw&) = delete;
    OwnDraw& operator=(const OwnDraw&) = delete;

private:
    // A blit passes the scissor test alone of the fragment operations.
    static constexpr GLenum kOff[] = {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_SAMPLE_ALPHA_TO_COVERAGE,
                                      GL_SAMPLE_COVERAGE, GL_SAMPLE_MASK, GL_RASTERIZER_DISCARD, GL_COLOR_LOGIC_OP};
    GLint program_ = 0, vertices_ = 0, unit_ = 0, viewport_[4] = {};
    GLboolean mask_[4] = {};
    GLboolean was_on_[std::size(kOff)] = {};
};

}  // namespace

std::vector<ChangedBox> boxes_around(const ChangedBox& hole, std::int32_t width, std::int32_t height) {
    const std::int32_t left = std::clamp(hole.x, 0, width), right = std::clamp(hole.x + hole.width, left, width);
    const std::int32_t bottom = std::clamp(hole.y, 0, height), top = std::clamp(hole.y + hole.height, bottom, height);
    std::vector<ChangedBox> boxes;
    if (right <= left || top <= bottom) {
        if (width > 0 && height > 0) boxes.push_back({0, 0, width, height});
        return boxes;
    }
    const ChangedBox candidates[] = {{0, 0, width, bottom},
                                     {0, top, width, height - top},
                                     {0, bottom, left, top - bottom},
                                     {right, bottom, width - right, top - bottom}};
    for (const ChangedBox& box : candidates)
        if (box.width > 0 && box.height > 0) boxes.push_back(box);
    return boxes;
}

std::string_view surface_format_name(SurfaceFormat format) noexcept {
    switch (format) {
    case SurfaceFormat::kRgba8Unorm: return "Rgba8Unorm";
    case SurfaceFormat::kRgba8UnormSrgb: return "Rgba8UnormSrgb";
    case SurfaceFormat::kBgra8Unorm: return "Bgra8Unorm";
    case SurfaceFormat::kBgra8UnormSrgb: return "Bgra8UnormSrgb";
    }
    return "?";
}

bool is_srgb(SurfaceFormat format) noexcept {
    return format == SurfaceFormat::kRgba8UnormSrgb || format == SurfaceFormat::kBgra8UnormSrgb;
}

std::optional<SurfaceFormat> choose_surface_format(std::span<const SurfaceFormat> offered) {
    for (SurfaceFormat format : offered)
        if (is_srgb(format)) return format;
    if (offered.empty()) return std::nullopt;
    return offered.front();
}

std::uint32_t max_texture_side(std::uint32_t adapter_limit, std::optional<std::uint32_t> override_side) noexcept {
    if (!override_side) return std::min<std::uint32_t>(adapter_limit, 16384);
    return std::min(adapter_limit, std::max<std::uint32_t>(*override_side, 256));
}

std::expected<std::unique_ptr<Gpu>, GpuError> Gpu::create(std::shared_ptr<platform::Window> window, GpuSettings settings) {
    std::unique_ptr<Gpu> gpu(new Gpu());
    gpu->settings_ = settings;
    const platform::Size size = window->inner_size();
    say("[ui-shell] backends: Backends(GL)");
    auto context = platform::GlContext::create(*window);
    if (!context) return std::unexpected(GpuError{"create surface: " + context.error().message});
    gpu->context_ = std::move(*context);
    say("[ui-shell] surface created (" + std::to_string(size.width) + "x" + std::to_string(size.height) +
        "), requesting adapter...");
    gpu->adapter_name_ = gpu->context_->renderer();
    say("[ui-shell] adapter: " + gpu->adapter_name_ + " (backend: Gl, type: " + device_type(gpu->adapter_name_) + ")");
    gpu->software_ = software_renderer(gpu->adapter_name_);

    const auto adapter_limit = static_cast<std::uint32_t>(std::max(gpu->context_->max_texture_size(), 0));
    gpu->max_texture_2d_ = max_texture_side(adapter_limit, settings.texture_size_override);
    say("[ui-shell] max_texture_dimension_2d " + std::to_string(gpu->max_texture_2d_) + " (adapter " +
        std::to_string(adapter_limit) + "; the glyph atlas grows to it" +
        (settings.texture_size_override ? "; the host's diagnostic override -- the atlas fills early" : "") + ")");

    // GL 3.3 offers timer queries (GL_ARB_timer_query is core since 3.3).
    const std::uint64_t adapter_features = kFeatureTimestampQuery;
    gpu->features_ = settings.wanted_features & adapter_features;
    if (const std::uint64_t lacking = settings.wanted_features & ~adapter_features)
        say("[ui-shell] wanted features the adapter lacks, dropped: " + features_text(lacking));
    say("[ui-shell] device + queue ready");

    GLint encoding = GL_LINEAR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    GLint window_samples = 0, window_depth = 0;
    glGetIntegerv(GL_SAMPLES, &window_samples);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &window_depth);
    while (glGetError() != GL_NO_ERROR) {}
    gpu->window_srgb_ = encoding == GL_SRGB;
    // The single-sampled target blends in linear light and tests the ring's depth; a back buffer
    // that does the same draws the moving frame with nothing to copy at present.
    gpu->window_draws_moving_ = gpu->software_ && gpu->window_srgb_ && window_samples == 0 && window_depth >= 24;
    // Frames are always drawn into an sRGB target; a linear window framebuffer takes the encoded
    // bytes unchanged at present, so either way the window shows sRGB.
    const SurfaceFormat offered[] = {SurfaceFormat::kRgba8UnormSrgb, SurfaceFormat::kRgba8Unorm};
    gpu->format_ = *choose_surface_format(offered);

    gpu->first_ = std::make_unique<WindowTarget>();
    gpu->first_->window = std::move(window);
    gpu->configure_target(*gpu->first_, size.width, size.height, settings.vsync);
    say("[ui-shell] first window configured (" + std::string(surface_format_name(gpu->format_)) + ")");
    return gpu;
}

Gpu::~Gpu() {
    if (!first_ || !make_current(*first_)) return;
    drop_targets(*first_);
    if (resolve_program_) glDeleteProgram(resolve_program_);
    if (viewport_vertices_) glDeleteVertexArrays(1, &viewport_vertices_);
    if (fill_program_) glDeleteProgram(fill_program_);
}

std::expected<std::unique_ptr<WindowTarget>, GpuError> Gpu::create_surface_target(std::shared_ptr<platform::Window> window,
                                                                                    bool vsync) {
    auto target = std::make_unique<WindowTarget>();
    target->window = std::move(window);
    if (!target->window) return std::unexpected(GpuError{"create window surface: no window"});
    // Not bound yet: the first bind makes the driver allocate the window's own buffers, and the
    // tool windows are born hidden beside the main window, which would wait for them to draw
    // its first frame. The window's first frame binds it.
    const platform::Size size = target->window->inner_size();
    describe_target(*target, size.width, size.height, vsync);
    return target;
}

void Gpu::describe_target(WindowTarget& target, std::uint32_t width, std::uint32_t height, bool vsync) const {
    target.width = std::max<std::uint32_t>(width, 1);
    target.height = std::max<std::uint32_t>(height, 1);
    target.vsync = vsync;
    target.frame_latency = settings_.frame_latency;
}

void Gpu::configure_target(WindowTarget& target, std::uint32_t width, std::uint32_t height, bool vsync) {
    describe_target(target, width, height, vsync);
    if (!make_current(target)) return;
    // The targets are made at the window's first frame: a software renderer fills every sample
    // of a new target, tens of milliseconds a window, and a tool window born hidden may never
    // draw. The main window's are made by the drawing thread while the App builds its first scene.
    drop_targets(target);
}

void Gpu::resize_targets(WindowTarget& target, std::uint32_t width, std::uint32_t height) {
    target.width = std::max<std::uint32_t>(width, 1);
    target.height = std::max<std::uint32_t>(height, 1);
    if (!make_current(target)) return;
    const bool made = target.msaa_framebuffer != 0;
    drop_targets(target);
    // A target that has drawn is made again at once, at the new size; one that never drew
    // waits for its first frame.
    if (made) make_targets(target);
}

void Gpu::drop_window_target(WindowTarget& target) {
    // The context need not be current on the going window: any of its windows serves.
    if (first_ && make_current(*first_)) drop_targets(target);
}

void Gpu::set_vsync(WindowTarget& target, bool vsync) {
    target.vsync = vsync;
    make_current(target);
}

void Gpu::release_current() {
    if (context_) context_->release_current();
    current_vsync_.reset();  // the swap interval is set again on the next thread's first target
}

bool Gpu::make_current(WindowTarget& target) {
    if (!context_ || !target.window || !context_->make_current(*target.window)) return false;
    if (current_vsync_ != target.vsync) {
        context_->set_vsync(target.vsync);
        current_vsync_ = target.vsync;
    }
    return true;
}

void Gpu::make_targets(WindowTarget& target) {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // A texture, not a renderbuffer: an sRGB window resolves it by drawing (resolve_to_window).
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &bound);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, colour);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, kMsaaSamples, is_srgb(format_) ? GL_SRGB8_ALPHA8 : GL_RGBA8,
                            static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height), GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLuint>(bound));
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, colour, 0);
    if (settings_.depth) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, kMsaaSamples, GL_DEPTH_COMPONENT32F,
                                         static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    if (epoxy_has_gl_extension("GL_KHR_debug")) {
        glObjectLabel(GL_TEXTURE, colour, -1, "window msaa");
        if (depth) glObjectLabel(GL_RENDERBUFFER, depth, -1, "depth");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.msaa_framebuffer = framebuffer;
    target.msaa_colour = colour;
    target.depth = depth;
    ++target.generation;
}

void Gpu::make_kept(WindowTarget& target) {
    GLint bound_framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound_framebuffer);
    GLuint kept = 0, kept_colour = 0;
    glGenFramebuffers(1, &kept);
    glBindFramebuffer(GL_FRAMEBUFFER, kept);
    GLint bound_2d = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_2d);
    glGenTextures(1, &kept_colour);
    glBindTexture(GL_TEXTURE_2D, kept_colour);
    glTexImage2D(GL_TEXTURE_2D, 0, is_srgb(format_) ? GL_SRGB8_ALPHA8 : GL_RGBA8, static_cast<GLsizei>(target.width),
                 static_cast<GLsizei>(target.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound_2d));
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept_colour, 0);
    if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(GL_TEXTURE, kept_colour, -1, "window resolved");
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound_framebuffer));
    target.kept_framebuffer = kept;
    target.kept_colour = kept_colour;
    target.kept_width = target.kept_height = 0;
}

void Gpu::make_single(WindowTarget& target) {
    GLint bound_framebuffer = 0, bound_2d = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound_framebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_2d);
    const auto width = static_cast<GLsizei>(target.width), height = static_cast<GLsizei>(target.height);
    GLuint framebuffer = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, is_srgb(format_) ? GL_SRGB8_ALPHA8 : GL_RGBA8, width, height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound_2d));
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    if (settings_.depth) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(GL_TEXTURE, colour, -1, "window motion");
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound_framebuffer));
    target.single_framebuffer = framebuffer;
    target.single_colour = colour;
    target.single_depth = depth;
}

void Gpu::drop_targets(WindowTarget& target) {
    if (target.msaa_framebuffer) glDeleteFramebuffers(1, &target.msaa_framebuffer);
    if (target.msaa_colour) glDeleteTextures(1, &target.msaa_colour);
    if (target.depth) glDeleteRenderbuffers(1, &target.depth);
    if (target.kept_framebuffer) glDeleteFramebuffers(1, &target.kept_framebuffer);
    if (target.kept_colour) glDeleteTextures(1, &target.kept_colour);
    if (target.single_framebuffer) glDeleteFramebuffers(1, &target.single_framebuffer);
    if (target.single_colour) glDeleteTextures(1, &target.single_colour);
    if (target.single_depth) glDeleteRenderbuffers(1, &target.single_depth);
    target.single_framebuffer = target.single_colour = target.single_depth = 0;
    target.drawn_single = target.drawn_window = false;
    target.msaa_framebuffer = target.msaa_colour = target.depth = 0;
    target.kept_framebuffer = target.kept_colour = 0;
    target.kept_width = target.kept_height = 0;
}

bool Gpu::begin_frame(WindowTarget& target, bool moving, bool covered) {
    if (!make_current(target)) return false;
    target.drawn_window = window_draws_moving_ && (moving || covered);
    target.drawn_single = (moving && software_) || target.drawn_window;
    if (!target.drawn_window && target.msaa_framebuffer == 0) make_targets(target);
    if (target.drawn_single && !target.drawn_window && target.single_framebuffer == 0) make_single(target);
    glBindFramebuffer(GL_FRAMEBUFFER, target.drawn_window   ? 0
                                      : target.drawn_single ? target.single_framebuffer
                                                            : target.msaa_framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    if (is_srgb(format_)) glEnable(GL_FRAMEBUFFER_SRGB);
    return true;
}

void Gpu::clear(double red, double green, double blue, double alpha) {
    glClearColor(static_cast<GLfloat>(red), static_cast<GLfloat>(green), static_cast<GLfloat>(blue), static_cast<GLfloat>(alpha));
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool Gpu::make_resolve_program() {
    if (resolve_program_ || resolve_program_failed_) return resolve_program_ != 0;
    const std::string fragment = "#version 330 core\n#define SAMPLES " + std::to_string(kMsaaSamples) + R"(
uniform sampler2DMS samples_in;
out vec4 colour;
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec4 sum = texelFetch(samples_in, at, 0);
    for (int index = 1; index < SAMPLES; ++index) sum += texelFetch(samples_in, at, index);
    colour = sum / float(SAMPLES);
})";
    const GLuint program = link_program(kViewportVertex, fragment.c_str());
    if (program == 0) {
        resolve_program_failed_ = true;
        say("[ui-shell] the resolve program did not link; windows resolve by blit");
        return false;
    }
    resolve_program_ = program;
    resolve_samples_at_ = glGetUniformLocation(program, "samples_in");
    if (!viewport_vertices_) glGenVertexArrays(1, &viewport_vertices_);
    return true;
}

bool Gpu::make_fill_program() {
    if (fill_program_ || fill_program_failed_) return fill_program_ != 0;
    constexpr const char* kFragment = R"(#version 330 core
uniform vec4 fill;
out vec4 colour;
void main() { colour = fill; })";
    fill_program_ = link_program(kViewportVertex, kFragment);
    fill_program_failed_ = fill_program_ == 0;
    if (fill_program_failed_) say("[ui-shell] the cover's fill program did not link; covered frames are drawn whole");
    else fill_colour_at_ = glGetUniformLocation(fill_program_, "fill");
    if (fill_program_ && !viewport_vertices_) glGenVertexArrays(1, &viewport_vertices_);
    return fill_program_ != 0;
}

void Gpu::resolve_samples(WindowTarget& target, std::uint32_t into, std::int32_t width, std::int32_t height) {
    // A software renderer compiles the blit's own resolve program in every process (tens of
    // milliseconds before a new window's first picture), while a program of ours comes from the
    // shader cache. Into an sRGB window both average the decoded samples and encode the mean. A
    // single-sampled frame has nothing to average: the blit copies it.
    if (!target.drawn_single && window_srgb_ && make_resolve_program()) {
        const OwnDraw own;
        GLint bound = 0;
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &bound);
        glBindFramebuffer(GL_FRAMEBUFFER, into);
        glEnable(GL_FRAMEBUFFER_SRGB);
        glViewport(0, 0, width, height);
        glUseProgram(resolve_program_);
        glUniform1i(resolve_samples_at_, 0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, target.msaa_colour);
        glBindVertexArray(viewport_vertices_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLuint>(bound));
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn_target(target));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, into);
    // Averaging samples into an sRGB window decodes them first. A copy of one sample each takes
    // the encoded bytes as they are: decoding and encoding again gives the same bytes, at a
    // software renderer's price of both conversions for every pixel of the window.
    if (window_srgb_ && !target.drawn_single) glEnable(GL_FRAMEBUFFER_SRGB);
    else glDisable(GL_FRAMEBUFFER_SRGB);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void Gpu::fill_cover(const CoverFill& cover, std::int32_t width, std::int32_t height) {
    const OwnDraw own;
    glEnable(GL_SCISSOR_TEST);
    glScissor(cover.box.x, cover.box.y, cover.box.width, cover.box.height);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glViewport(0, 0, width, height);
    glUseProgram(fill_program_);
    glUniform4f(fill_colour_at_, cover.colour[0], cover.colour[1], cover.colour[2], cover.colour[3]);
    glBindVertexArray(viewport_vertices_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisable(GL_SCISSOR_TEST);
}

bool Gpu::fills_covers() {
    // Drawn into the window, a covered frame has no samples to resolve.
    return software_ && window_srgb_ && make_fill_program() && (window_draws_moving_ || make_resolve_program());
}

void Gpu::make_samples(WindowTarget& target) {
    if (!make_current(target)) return;
    if (target.msaa_framebuffer == 0) make_targets(target);
    // A software renderer's new targets are memory no one has written yet: the first frame
    // drawn whole would pay for every page of them in its raster. Clearing them now, and
    // sending the clear to the raster at once, pays for it here instead.
    if (software_) {
        const OwnDraw own;
        GLboolean depth_mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
        const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, target.msaa_framebuffer);
        glDepthMask(GL_TRUE);
        glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
        clear(0.0, 0.0, 0.0, 1.0);
        glDepthMask(depth_mask);
        if (scissored) glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFlush();
    }
    resolve_one_pixel(target);
}

void Gpu::resolve_one_pixel(WindowTarget& target) {
    // The resolve of the samples, as a whole frame's present runs it, whatever the last frame
    // was drawn into.
    const bool single = std::exchange(target.drawn_single, false), window = std::exchange(target.drawn_window, false);
    resolve_to_window(target, 1, 1, std::nullopt, false, std::nullopt);
    target.drawn_single = single;
    target.drawn_window = window;
}

void Gpu::resolve_to_window(WindowTarget& target, std::int32_t width, std::int32_t height, std::optional<ChangedBox> changed,
                            bool keep, const std::optional<CoverFill>& cover) {
    VELMAR_ASSERT(!cover || (!changed && !keep && (target.drawn_window || !target.drawn_single) && fill_program_ != 0),
                  "a cover is filled into a whole frame sent straight to the window (fills_covers)");
    GLint scissor[4] = {};
    const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glDisable(GL_SCISSOR_TEST);
    if (cover) {
        // The samples under the cover were never drawn: only those round it are resolved. A
        // frame drawn into the window holds them already.
        const std::vector<ChangedBox> round =
            target.drawn_window ? std::vector<ChangedBox>{} : boxes_around(cover->box, width, height);
        for (const ChangedBox& box : round) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(box.x, box.y, box.width, box.height);
            resolve_samples(target, 0, width, height);
        }
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        fill_cover(*cover, width, height);
        target.kept_width = target.kept_height = 0;
    } else if (!changed && !keep) {
        // A frame of a moving picture: no frame drawn in part follows it, nothing is kept.
        if (!target.drawn_window) resolve_samples(target, 0, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        target.kept_width = target.kept_height = 0;
    } else {
        // Made at the first frame worth keeping: a window that never stands still holds none.
        if (target.kept_framebuffer == 0) make_kept(target);
        // The kept pixels hold the last frame only when it was kept at this size.
        const bool held = target.kept_width == static_cast<std::uint32_t>(width) &&
                          target.kept_height == static_cast<std::uint32_t>(height);
        if (changed && held) {
            const std::int32_t left = std::clamp(changed->x, 0, width), bottom = std::clamp(changed->y, 0, height);
            const std::int32_t right = std::clamp(changed->x + changed->width, left, width);
            const std::int32_t top = std::clamp(changed->y + changed->height, bottom, height);
            glEnable(GL_SCISSOR_TEST);
            glScissor(left, bottom, right - left, top - bottom);
        }
        resolve_samples(target, target.kept_framebuffer, width, height);
        // The kept pixels are already encoded: the window takes their bytes as they are. A whole
        // frame drawn into the window holds them already.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.kept_framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_FRAMEBUFFER_SRGB);
        if (!target.drawn_window || changed) glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (window_srgb_) glEnable(GL_FRAMEBUFFER_SRGB);
        target.kept_width = static_cast<std::uint32_t>(width);
        target.kept_height = static_cast<std::uint32_t>(height);
    }
    if (scissored) glEnable(GL_SCISSOR_TEST);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
}

bool Gpu::resolve(WindowTarget& target, std::optional<ChangedBox> changed, bool keep, std::optional<CoverFill> cover) {
    if (!make_current(target)) return false;
    if (target.msaa_framebuffer == 0 && !target.drawn_window) make_targets(target);
    const platform::Size size = target.window->inner_size();
    const auto width = static_cast<GLint>(std::min(target.width, std::max<std::uint32_t>(size.width, 1)));
    const auto height = static_cast<GLint>(std::min(target.height, std::max<std::uint32_t>(size.height, 1)));
    resolve_to_window(target, width, height, changed, keep, cover);
    return true;
}

void Gpu::present(WindowTarget& target, std::optional<ChangedBox> changed, bool keep, std::optional<CoverFill> cover) {
    if (resolve(target, changed, keep, cover)) context_->swap(*target.window);
}

void Gpu::warm_present(WindowTarget& target) {
    if (!make_current(target)) return;
    if (window_draws_moving_ && fills_covers()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        fill_cover(CoverFill{{0, 0, 1, 1}, {0.0f, 0.0f, 0.0f, 1.0f}}, static_cast<std::int32_t>(target.width),
                   static_cast<std::int32_t>(target.height));
        return;
    }
    if (target.msaa_framebuffer == 0) make_targets(target);
    resolve_one_pixel(target);
}

std::uint32_t Gpu::drawn_target(const WindowTarget& target) noexcept {
    if (target.drawn_window) return 0;
    return target.drawn_single ? target.single_framebuffer : target.msaa_framebuffer;
}

std::vector<std::uint8_t> Gpu::read_pixels(WindowTarget& target) {
    std::vector<std::uint8_t> pixels;
    if (!make_current(target)) return pixels;
    if (target.msaa_framebuffer == 0 && !target.drawn_window) make_targets(target);
    const auto width = static_cast<GLsizei>(target.width), height = static_cast<GLsizei>(target.height);
    GLuint resolve = 0, colour = 0;
    glGenFramebuffers(1, &resolve);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, is_srgb(format_) ? GL_SRGB8_ALPHA8 : GL_RGBA8, width, height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn_target(target));
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve);
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &resolve);
    glDeleteRenderbuffers(1, &colour);
    // GL rows run bottom-up.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (GLsizei top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + top * row, pixels.begin() + (top + 1) * row, pixels.begin() + bottom * row);
    return pixels;
}

}  // namespace velmar::ui_shell_gfx
