/*
 * Builds a texture's mip levels by drawing each one from the level before it. A link pairs a
 * destination framebuffer with its source level, and one blit fills one link. Links are either
 * made, drawn and deleted on the spot, or prepared as a chain that owns its framebuffers and is
 * blitted later. Either way the links must be drawn in ascending order, since each level reads the
 * result of the previous one.
 */
#include "dashboard/dashboard_gfx/lib/mip_gen.hpp"

#include <epoxy/gl.h>

#include <algorithm>

#include "dashboard/dashboard_gfx/direct/gl_program.hpp"
#include "dashboard/dashboard_gfx/shader_sources.hpp"

namespace velmar::dashboard_gfx {
namespace {

// `level` must be at least 1, as the source is `level - 1`. For a 1000 x 600 texture, level 3 is
// 125 x 75 and is drawn from level 2. The new framebuffer is left bound.
MipLink make_link(std::uint32_t texture, std::uint32_t width, std::uint32_t height, std::uint32_t level) {
    MipLink link{0, texture, level - 1, mip_side(width, level), mip_side(height, level)};
    glGenFramebuffers(1, &link.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, link.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, static_cast<GLint>(level));
    return link;
}

}  // namespace

std::uint32_t mip_side(std::uint32_t side, std::uint32_t level) noexcept {
    // The shift is capped at 31 because shifting a 32-bit value by 32 or more is undefined. A side
    // of 600 gives 75 at level 3, and at level 10 the shift gives 0, which is raised to 1.
    return std::max<std::uint32_t>(side >> std::min<std::uint32_t>(level, 31), 1);
}

MipChain::~MipChain() {
    // Only the framebuffers belong to the chain; the texture stays with its owner.
    for (const MipLink& link : links_) glDeleteFramebuffers(1, &link.framebuffer);
}

MipChain& MipChain::operator=(MipChain&& other) noexcept {
    if (this != &other) {
        for (const MipLink& link : links_) glDeleteFramebuffers(1, &link.framebuffer);
        links_ = std::move(other.links_);
        // Emptied so that the source's destructor does not delete the framebuffers that now belong
        // here.
        other.links_.clear();
    }
    return *this;
}

std::expected<std::unique_ptr<MipGen>, std::string> MipGen::create() {
    auto program = build_stage_program("mipgen shader", {{"mipgen.vert", shaders::kMipgenVert}},
                                       {{"mipgen.frag", shaders::kMipgenFrag}});
    if (!program) return std::unexpected(program.error());
    std::unique_ptr<MipGen> mipgen(new MipGen());
    mipgen->program_ = *program;
    glUseProgram(*program);
    // Unit 0 is the unit `blit` binds the source texture and the sampler to.
    glUniform1i(glGetUniformLocation(*program, "src"), 0);
    // Linear within a level, nearest between levels: the source is always exactly one level.
    glGenSamplers(1, &mipgen->sampler_);
    glSamplerParameteri(mipgen->sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(mipgen->sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(mipgen->sampler_, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(mipgen->sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(mipgen->sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameterf(mipgen->sampler_, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(mipgen->sampler_, GL_TEXTURE_MAX_LOD, 32.0f);
    // No attributes are set up in it, but a core profile refuses to draw without a bound vertex
    // array.
    glGenVertexArrays(1, &mipgen->vao_);
    return mipgen;
}

MipGen::~MipGen() {
    if (program_) glDeleteProgram(program_);
    if (sampler_) glDeleteSamplers(1, &sampler_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

std::uint32_t MipGen::generate(std::uint32_t texture, std::uint32_t width, std::uint32_t height,
                               std::uint32_t levels) const {
    std::uint32_t passes = 0;
    // With 4 levels of a 1000 x 600 texture this draws 500 x 300, 250 x 150 and 125 x 75 and
    // returns 3; with 0 or 1 levels it draws nothing.
    for (std::uint32_t level = 1; level < levels; ++level) {
        const MipLink link = make_link(texture, width, height, level);
        blit(link);
        // `make_link` left this framebuffer bound and `blit` put it back, so deleting it returns
        // the binding to 0. A caller that needs its own target binds it again.
        glDeleteFramebuffers(1, &link.framebuffer);
        ++passes;
    }
    return passes;
}

MipChain MipGen::prepare_chain(std::uint32_t texture, std::uint32_t width, std::uint32_t height,
                               std::uint32_t levels) const {
    std::vector<MipLink> links;
    // The test keeps `levels - 1` from wrapping round to a huge reservation when `levels` is 0.
    if (levels > 1) links.reserve(levels - 1);
    for (std::uint32_t level = 1; level < levels; ++level) links.push_back(make_link(texture, width, height, level));
    return MipChain(std::move(links));
}

// Puts back the framebuffer and the texture's level range. The viewport, the disabled tests, the
// colour mask, the program, the vertex array and the texture binding stay as set here, so a draw
// that follows sets its own.
void MipGen::blit(const MipLink& link) const {
    GLint previous_framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, link.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(link.width), static_cast<GLsizei>(link.height));
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    // The mask and the scissor also govern glClear, so both are set before it.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The source is exactly the level above: the level drawn into is outside the sampled range.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, link.texture);
    GLint base = 0, top = 1000;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &base);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &top);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(link.source_level));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(link.source_level));
    // A bound sampler object overrides the texture's own filter and wrap settings; unbinding it
    // after the draw lets those apply again on this unit.
    glBindSampler(0, sampler_);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindSampler(0, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, top);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_framebuffer));
}

}  // namespace velmar::dashboard_gfx
