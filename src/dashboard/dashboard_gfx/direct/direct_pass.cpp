/*
 * Compiles three shader programs once and pairs them with fixed depth, bias and blend settings.
 * Each public draw method picks one of these pipelines and a range of vertices or instances, then
 * hands them to draw_rects or draw_quads. Those two call bind for the GL state, bind the vertex
 * buffer and describe its layout, in that order. Only the opaque lanes write depth; the other
 * pipelines test against it or ignore it, so the lanes have to be drawn before the translucent
 * parts they should hide.
 */
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"

#include <epoxy/gl.h>

#include <cstddef>

#include "base/panic.hpp"
#include "dashboard/dashboard_gfx/direct/flat_slot.hpp"
#include "dashboard/dashboard_gfx/direct/gl_program.hpp"
#include "dashboard/dashboard_gfx/direct/panel_direct.hpp"
#include "dashboard/dashboard_gfx/shader_sources.hpp"

namespace velmar::dashboard_gfx {
namespace {

constexpr GLuint kUniBinding = 0;

// Describes the buffer bound to GL_ARRAY_BUFFER at the time of the call, since
// glVertexAttribPointer captures that binding. Locations 0 to 4 are per-vertex floats.
void rect_attributes() {
    constexpr GLsizei kStride = sizeof(RectVertex);
    const std::size_t offsets[] = {offsetof(RectVertex, pos), offsetof(RectVertex, local), offsetof(RectVertex, size),
                                   offsetof(RectVertex, radii), offsetof(RectVertex, colour)};
    const GLint widths[] = {2, 2, 2, 4, 4};
    for (GLuint location = 0; location < 5; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, widths[location], GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<const void*>(offsets[location]));
        // The quads leave a divisor of 1 on these locations in the shared vertex array, which
        // would hold one rect vertex's values for the whole draw.
        glVertexAttribDivisor(location, 0);
    }
    // Only the quads use location 5; left enabled, it would still point into an instance buffer
    // during a rect draw.
    glDisableVertexAttribArray(5);
}

// Every attribute advances once per instance, so the quad's corners share all of them. Like
// rect_attributes, it needs its buffer bound first.
void quad_attributes() {
    constexpr GLsizei kStride = sizeof(QuadInstance);
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    for (GLuint location = 0; location < 6; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    // Reads four consecutive floats starting at bx, so the members that follow it must stay
    // adjacent and in order. The same holds for the four floats from vis.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, kStride, at(offsetof(QuadInstance, bx)));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kStride, at(offsetof(QuadInstance, vis)));
    glVertexAttribIPointer(2, 4, GL_UNSIGNED_SHORT, kStride, at(offsetof(QuadInstance, uv)));
    glVertexAttribIPointer(3, 1, GL_UNSIGNED_INT, kStride, at(offsetof(QuadInstance, colour)));
    glVertexAttribIPointer(4, 1, GL_UNSIGNED_INT, kStride, at(offsetof(QuadInstance, kind)));
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, kStride, at(offsetof(QuadInstance, radii)));
}

}  // namespace

std::array<std::int32_t, 4> direct_depth_biases(bool legacy) noexcept {
    // Equal first two entries are what lane_bias takes as the sign not to spread the lanes.
    if (legacy) return {-8, -8, -24, -48};
    return {-8, -80, -104, -128};
}

std::int32_t lane_bias(const std::array<std::int32_t, 4>& biases, int lane) noexcept {
    // With the non-legacy biases, lane 0 gets -8 and lane 8 gets -8 - 64 = -72, which still stays
    // behind the translucent rects at -80. More lanes or a wider step would use up that gap.
    return biases[0] != biases[1] ? biases[0] - 8 * lane : biases[0];
}

std::expected<std::unique_ptr<DirectPass>, std::string> DirectPass::create(int samples, bool legacy) {
    if (samples < 2) panic("the direct pass refuses a single-sampled target (ruling Q14)");
    // The constructor is private, so std::make_unique can't reach it. On an early error return the
    // destructor deletes the programs built so far and skips the ids still 0.
    std::unique_ptr<DirectPass> pass(new DirectPass());
    pass->biases_ = direct_depth_biases(legacy);
    const ShaderFile uni{"direct_uni.glsl", shaders::kDirectUni};
    const ShaderFile cover{"direct_cover.glsl", shaders::kDirectCover};
    auto rect = build_stage_program("direct ops shader: rects", {uni, {"direct_rect.vert", shaders::kDirectRectVert}},
                                    {uni, cover, {"direct_rect.frag", shaders::kDirectRectFrag}});
    if (!rect) return std::unexpected(rect.error());
    pass->rect_program_ = *rect;
    // Uses the same vertex shader as the rects, so both programs read the layout that
    // rect_attributes sets.
    auto opaque =
        build_stage_program("direct ops shader: opaque interiors", {uni, {"direct_rect.vert", shaders::kDirectRectVert}},
                            {uni, {"direct_opaque.frag", shaders::kDirectOpaqueFrag}});
    if (!opaque) return std::unexpected(opaque.error());
    pass->opaque_program_ = *opaque;
    auto quad = build_stage_program("direct ops shader: quads", {uni, {"direct_quad.vert", shaders::kDirectQuadVert}},
                                    {uni, cover, {"direct_quad.frag", shaders::kDirectQuadFrag}});
    if (!quad) return std::unexpected(quad.error());
    pass->quad_program_ = *quad;
    for (GLuint program : {pass->rect_program_, pass->opaque_program_, pass->quad_program_}) {
        // GLSL 3.30 has no binding qualifier for uniform blocks, so the block is tied here to the
        // point where bind attaches the buffer.
        glUniformBlockBinding(program, glGetUniformBlockIndex(program, "Uni"), kUniBinding);
    }
    // glUniform1i writes to the current program. Sampler units are kept in the program, so setting
    // them once is enough; 0 and 1 must match the texture units used in bind.
    glUseProgram(pass->quad_program_);
    glUniform1i(glGetUniformLocation(pass->quad_program_, "mask_tex"), 0);
    glUniform1i(glGetUniformLocation(pass->quad_program_, "color_tex"), 1);
    pass->mask_size_location_ = glGetUniformLocation(pass->quad_program_, "mask_size");
    pass->colour_size_location_ = glGetUniformLocation(pass->quad_program_, "colour_size");
    glGenVertexArrays(1, &pass->vao_);

    const auto& b = pass->biases_;
    // Less-or-equal without depth writes lets translucent rects and quads at one depth paint over
    // each other in draw order.
    pass->rect_ = {pass->rect_program_, Depth::kLessEqual, b[1], true};
    pass->quad_ = {pass->quad_program_, Depth::kLessEqual, b[1], true};
    pass->flat_quad_ = {pass->quad_program_, Depth::kNone, 0, true};
    pass->raster_quad_ = {pass->quad_program_, Depth::kNone, 0, true};
    pass->band_rect_ = {pass->rect_program_, Depth::kLessEqual, b[3], true};
    pass->band_quad_ = {pass->quad_program_, Depth::kLessEqual, b[3], true};
    // No bias and a strict test: a pill fragment at exactly the stored depth is rejected.
    pass->pill_rect_ = {pass->rect_program_, Depth::kLess, 0, true};
    pass->pill_quad_ = {pass->quad_program_, Depth::kLess, 0, true};
    // Opaque interiors write depth and don't blend, each lane with its own bias.
    for (int lane = 0; lane < kDirectLanes; ++lane)
        pass->opaque_[lane] = {pass->opaque_program_, Depth::kLessWrite, lane_bias(b, lane), false};
    return pass;
}

DirectPass::~DirectPass() {
    for (GLuint program : {rect_program_, opaque_program_, quad_program_})
        if (program) glDeleteProgram(program);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Sets all the state a pipeline depends on, whatever the previous draw left, and restores nothing
// afterwards. Uniforms set after it go to the pipeline's program.
void DirectPass::bind(const Pipeline& pipeline, std::uint32_t uniform, const AtlasPages& pages) const {
    glUseProgram(pipeline.program);
    if (pipeline.blend) {
        // Straight alpha: colour by source alpha, alpha accumulated over the destination's.
        glEnable(GL_BLEND);
        glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (pipeline.depth == Depth::kNone) {
        // Disabling the test also stops depth writes, so the depth mask needs no change here.
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(pipeline.depth == Depth::kLessEqual ? GL_LEQUAL : GL_LESS);
        glDepthMask(pipeline.depth == Depth::kLessWrite ? GL_TRUE : GL_FALSE);
    }
    if (pipeline.bias != 0 && pipeline.depth != Depth::kNone) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The factor is 0, so slope plays no part; the units are multiples of the smallest
        // resolvable depth step. Negative values pull the surface towards the viewer under these
        // less-than tests.
        glPolygonOffset(0.0f, static_cast<float>(pipeline.bias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Triangles of either winding are drawn; flat_uni's y flip, for one, reverses the winding.
    glDisable(GL_CULL_FACE);
    glBindBufferBase(GL_UNIFORM_BUFFER, kUniBinding, uniform);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pages.mask_texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, pages.colour_texture);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
}

void DirectPass::draw_rects(const Pipeline& pipeline, const PanelDirect& layer, const AtlasPages& pages,
                            std::uint32_t first, std::uint32_t count) const {
    bind(pipeline, layer.uniform(), pages);
    // The buffer must be bound before rect_attributes, which records it in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, layer.rect_buffer().id());
    rect_attributes();
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

// The caller checks that the buffer exists and the count is above zero.
void DirectPass::draw_quads(const Pipeline& pipeline, std::uint32_t uniform, std::uint32_t buffer, std::uint32_t count,
                            const AtlasPages& pages) const {
    bind(pipeline, uniform, pages);
    // Atlas sizes are sent with each draw because the pages are passed in anew and both textures
    // are square.
    glUniform2f(mask_size_location_, static_cast<float>(pages.mask_side), static_cast<float>(pages.mask_side));
    glUniform2f(colour_size_location_, static_cast<float>(pages.colour_side), static_cast<float>(pages.colour_side));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    quad_attributes();
    // Six vertices make two triangles per instance. No attribute varies between them, so only
    // gl_VertexID tells the corners apart.
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(count));
}

void DirectPass::draw_opaque_lanes(const PanelDirect& layer, const AtlasPages& pages) const {
    if (!layer.uniform() || !layer.rect_buffer() || layer.opaque_count() == 0) return;
    const auto& ends = layer.lane_ends();
    // Clamped so that a layer with more lane ends than there are pipelines can't index past
    // opaque_.
    const int lanes = std::min<int>(static_cast<int>(ends.size()), kDirectLanes);
    // Highest lane first: front to back, so covered fragments fail the depth test early.
    for (int lane = lanes - 1; lane >= 0; --lane) {
        // The ends are cumulative: with ends of 4, 4 and 10, lane 2 draws 4 to 10, lane 1 is empty
        // and lane 0 draws 0 to 4.
        const std::uint32_t start = lane == 0 ? 0 : ends[lane - 1];
        const std::uint32_t end = ends[lane];
        if (start < end) draw_rects(opaque_[lane], layer, pages, start, end - start);
    }
}

void DirectPass::draw_main(const PanelDirect& layer, const AtlasPages& pages, const MainDraw& options) const {
    if (!layer.uniform()) return;
    // The rect buffer holds the opaque vertices first, then the translucent ones. With 30 opaque
    // and 12 over, the range is 30 to 42, or 0 to 42 with include_opaque.
    const std::uint32_t first = options.include_opaque ? 0 : layer.opaque_count();
    const std::uint32_t end = layer.opaque_count() + layer.over_count();
    if (first < end && !options.skip_rects && layer.rect_buffer()) draw_rects(rect_, layer, pages, first, end - first);
    if (!options.skip_quads && layer.quad_count() > 0 && layer.quad_buffer())
        draw_quads(quad_, layer.uniform(), layer.quad_buffer().id(), layer.quad_count(), pages);
}

void DirectPass::draw_lane(const PanelDirect& layer, const AtlasPages& pages, int lane) const {
    if (!layer.uniform() || !layer.direct()) return;
    // Any lane other than 0 takes the pill pipelines. Opaque vertices are left out here, as first
    // starts after them.
    const Pipeline& rects = lane == 0 ? band_rect_ : pill_rect_;
    const Pipeline& quads = lane == 0 ? band_quad_ : pill_quad_;
    const std::uint32_t first = layer.opaque_count();
    const std::uint32_t end = layer.opaque_count() + layer.over_count();
    if (first < end && layer.rect_buffer()) draw_rects(rects, layer, pages, first, end - first);
    if (layer.quad_count() > 0 && layer.quad_buffer())
        draw_quads(quads, layer.uniform(), layer.quad_buffer().id(), layer.quad_count(), pages);
}

void DirectPass::draw_raster(const FlatSlot& slot, const AtlasPages& pages) const {
    // An encode without quads uploads nothing and may leave older data in the buffer, so the count
    // has to be checked as well.
    if (!slot.instances() || slot.count() == 0) return;
    draw_quads(raster_quad_, slot.uniform(), slot.instances().id(), slot.count(), pages);
}

void DirectPass::draw_flat(const FlatSlot& slot, const AtlasPages& pages) const {
    if (!slot.instances() || slot.count() == 0) return;
    draw_quads(flat_quad_, slot.uniform(), slot.instances().id(), slot.count(), pages);
}

}  // namespace velmar::dashboard_gfx
