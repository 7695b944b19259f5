/*
 * Owns the GL objects that draw dashboard panels: meshes, programs, samplers, image textures,
 * multisampled raster targets and the glyph ladder with its direct pass. StageRenderer::create
 * builds what does not depend on the fill mode, while set_fill, run per frame, builds or replaces
 * the direct slot and advances the frame count that prune_msaa_rasters ages targets by. Images
 * arrive through apply, become textures in upload_images and are placed by prepare_layer_image.
 * Batches go through set_batch, then draw_batch. The draws set their state through apply_state and
 * put back what it does not cover, so they depend little on what ran before. All of it needs the
 * GL context current, destruction included.
 */
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "base/env.hpp"
#include "base/panic.hpp"
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/flat_slot.hpp"
#include "dashboard/dashboard_gfx/direct/gl_program.hpp"
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "paint/render_core/glyph_ladder.hpp"
#include "dashboard/dashboard_gfx/lib/mip_gen.hpp"
#include "dashboard/dashboard_gfx/lib/panel_textures.hpp"
#include "dashboard/dashboard_gfx/shader_sources.hpp"
#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "paint/render_core/image_cache.hpp"
#include "paint/render_core/layout_helpers.hpp"
#include "paint/render_core/renderers.hpp"

namespace velmar::dashboard_gfx {
namespace {

// This must match the shader's line character for character: replace_all finds nothing otherwise,
// and the cap stays in force with no error.
constexpr std::string_view kAaCap = "const float AA_CAP_FRAC = 0.25;";
constexpr std::string_view kAaCapLifted = "const float AA_CAP_FRAC = 1e9;";

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The object must have been bound once before this call, since a name from glGen* is not yet an
// object GL can label. The length -1 means the label ends at its null.
void label_object(GLenum kind, GLuint id, const char* label) {
    if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(kind, id, -1, label);
}

// Uniform blocks all sit at binding point 0, the one the draws fill with glBindBufferBase, so a
// draw can switch programs without rebinding blocks.
void bind_uni(GLuint program, const char* block) {
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, block), 0);
}

}  // namespace

DirectSlot::DirectSlot() = default;
DirectSlot::~DirectSlot() {
    // The pass and the encoder's view go before the ladder they use.
    pass.reset();
    atlas.reset();
    ladder.reset();
}
DirectSlot::DirectSlot(DirectSlot&&) noexcept = default;
DirectSlot& DirectSlot::operator=(DirectSlot&&) noexcept = default;

// The driver's limit is kept between 1024 and 8192: 4096 stays 4096, and 16384 becomes 8192.
std::uint32_t atlas_ceiling(std::uint32_t max_texture_2d) noexcept {
    return std::clamp<std::uint32_t>(max_texture_2d, 1024, 8192);
}

// Biases {0, -80, -104, n} print layers 0..-64, ops -80 and band -104; when the first two are
// equal the layers print as a single value, such as 0..0. The fourth bias is not printed. The line
// ends in a newline, which make_direct_slot cuts off.
std::string fill_line(bool legacy, const std::array<std::int32_t, 4>& biases) {
    const std::int32_t first = biases[0];
    const std::int32_t last = biases[1] == first ? first : first - 64;
    return fmt::format("[viewer] FILL: {} (depth ladder: opaque layers {}..{} / ops {} / band {})\n",
                       legacy ? "legacy -- the pre-cut record and ladder (DASH_FILL=legacy)"
                              : "cut -- opaque interiors layered and drawn front-to-back under depth, the covered "
                                "rejected by early-z",
                       first, last, biases[1], biases[2]);
}

// Builds a unit quad centred on the origin as a strip of columns, with v = 0 along the top edge.
// One column gives 4 vertices and the indices 0, 2, 3, 0, 3, 1. `columns` must be at least 1,
// because it divides, and at most 32767, because the last index, 2 * columns + 1, has to fit 16
// bits.
PanelMesh panel_mesh(int columns) {
    PanelMesh mesh;
    mesh.vertices.reserve(2 * static_cast<std::size_t>(columns + 1));
    for (int column = 0; column <= columns; ++column) {
        // With 4 columns the second pair of vertices has e = 0.25, so x = -0.25 and u = 0.25.
        const float e = static_cast<float>(column) / static_cast<float>(columns);
        mesh.vertices.push_back({e - 0.5f, 0.5f, e, 0.0f});
        mesh.vertices.push_back({e - 0.5f, -0.5f, e, 1.0f});
    }
    mesh.indices.reserve(6 * static_cast<std::size_t>(columns));
    for (int segment = 0; segment < columns; ++segment) {
        // `l` is the segment's top left vertex; l + 1 lies below it, and l + 2 and l + 3 are the
        // same pair one column to the right.
        const auto l = static_cast<std::uint16_t>(2 * segment);
        for (std::uint16_t index : {l, std::uint16_t(l + 2), std::uint16_t(l + 3), l, std::uint16_t(l + 3),
                                    std::uint16_t(l + 1)})
            mesh.indices.push_back(index);
    }
    return mesh;
}

std::string panel_fragment_source(bool lift_aa_cap) {
    std::string source = shaders::kPanelFrag;
    if (lift_aa_cap) replace_all(source, kAaCap, kAaCapLifted);
    return source;
}

// The shader text holds these names where numbers belong, and they are filled in before compiling.
// The match is on plain text, so a longer identifier containing one of them would change too.
std::string vignette_fragment_source() {
    std::string source = shaders::kVignetteFrag;
    replace_all(source, "VIG_RADIUS", "0.7");
    replace_all(source, "VIG_A_EDGE", "0.25");
    return source;
}

// Returns the first error met, and the half-built stage is then destroyed on the way out. The
// destructor therefore tests names for zero before deleting them.
std::expected<std::unique_ptr<StageRenderer>, std::string> StageRenderer::create(std::uint32_t sample_count) {
    std::unique_ptr<StageRenderer> stage(new StageRenderer());
    stage->sample_count_ = sample_count;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    stage->max_texture_2d_ = static_cast<std::uint32_t>(limit);

    const PanelMesh mesh = panel_mesh();
    glGenVertexArrays(1, &stage->mesh_vao_);
    glBindVertexArray(stage->mesh_vao_);
    glGenBuffers(1, &stage->mesh_vb_);
    glBindBuffer(GL_ARRAY_BUFFER, stage->mesh_vb_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(PanelVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    label_object(GL_BUFFER, stage->mesh_vb_, "panel quad vb");
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(PanelVertex), nullptr);
    glEnableVertexAttribArray(1);
    // The offset 8 skips x and y, two floats, to reach u and v.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(PanelVertex), reinterpret_cast<const void*>(8));
    glGenBuffers(1, &stage->mesh_ib_);
    // The vertex array records this binding, so it has to be made while mesh_vao_ is bound; the
    // draws then bind only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stage->mesh_ib_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    label_object(GL_BUFFER, stage->mesh_ib_, "panel quad ib");
    glBindVertexArray(0);

    // The batches need no vertex attributes: the shader finds its panel and corner from the
    // vertex's index.
    glGenVertexArrays(1, &stage->batch_vao_);
    glBindVertexArray(stage->batch_vao_);
    glGenBuffers(1, &stage->batch_ib_);
    // The buffer has no storage yet. set_batch fills it when the first batch arrives.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stage->batch_ib_);
    label_object(GL_BUFFER, stage->batch_ib_, "panel batch ib");
    glBindVertexArray(0);
    glGenBuffers(1, &stage->batch_panels_);
    glBindBuffer(GL_TEXTURE_BUFFER, stage->batch_panels_);
    label_object(GL_BUFFER, stage->batch_panels_, "panel batch records");
    glGenTextures(1, &stage->batch_texture_);
    glBindTexture(GL_TEXTURE_BUFFER, stage->batch_texture_);
    // The texture is tied to the buffer object, not to its present storage, so upload_batch can
    // allocate new storage without attaching it again. A texel is four floats, 16 bytes.
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, stage->batch_panels_);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    GLint texels = 0;
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &texels);
    // The number of panel records one buffer texture can show. 65536 texels is the least GL
    // guarantees; if a record took 8 texels, that would make 8192 panels. The record's size must
    // be a multiple of 16 bytes for this count and BATCH_TEXELS to hold.
    stage->batch_run = static_cast<std::size_t>(std::max(texels, 65536)) / (sizeof(BatchPanel) / 16);
    stage->batch_body_ = std::make_unique<UniBuffer>("panel batch bodies uni");
    stage->batch_band_ = std::make_unique<UniBuffer>("panel batch bands uni");

    // A diagnostic switch: present with any value, the empty one too.
    const bool lift = env::get("DASH_NO_AA_CLAMP").has_value();
    if (lift) terminal_line("[viewer] DASH_NO_AA_CLAMP: header AA cap lifted (diagnostic build)");
    const std::string fragment = panel_fragment_source(lift);
    const ShaderFile uni{"direct_uni.glsl", shaders::kDirectUni};
    const ShaderFile vertex{"panel.vert", shaders::kPanelVert};
    std::uint32_t programs[4] = {};
    const char* defines[4] = {"#define PANEL_MAIN\n", "#define PANEL_LABEL\n", "#define PANEL_GROUND\n",
                              "#define PANEL_DEPTH\n"};
    // The same two sources are compiled four times, and the define picks the entry. The order here
    // is the order in which `programs` is read below.
    for (int entry = 0; entry < 4; ++entry) {
        auto program =
            build_stage_program("panel shader", {uni, vertex}, {uni, {"panel.frag", fragment}}, defines[entry]);
        if (!program) return std::unexpected(program.error());
        programs[entry] = *program;
        bind_uni(*program, "Uni");
        // glUniform1i acts on the program in use, so each program is made current before its
        // sampler is pointed at unit 0.
        glUseProgram(*program);
        glUniform1i(glGetUniformLocation(*program, "panel_tex"), 0);
    }
    stage->panel_ = {programs[0], Blend::kStraight, true, DepthTest::kLess, 0};
    stage->label_ = {programs[1], Blend::kPremultiplied, false, DepthTest::kLess, 0};
    // Shares the label's program but writes depth and is pulled towards the viewer by its bias, so
    // it passes the less-or-equal test against the surface it lies on. The cut fill's version uses
    // a larger pull.
    stage->band_ = {programs[1], Blend::kPremultiplied, true, DepthTest::kLessEqual, -24};
    stage->band_cut_ = {programs[1], Blend::kPremultiplied, true, DepthTest::kLessEqual, -104};
    stage->ground_ = {programs[2], Blend::kStraight, true, DepthTest::kLess, 0};
    // Behind the body's own depth by a bias, so the body still passes over it and writes its own.
    stage->interior_ = {programs[3], Blend::kStraight, true, DepthTest::kLess, 16};
    const ShaderFile batch_uni{"panel_batch_uni.glsl", shaders::kPanelBatchUni};
    const ShaderFile batch_vertex{"panel_batch.vert", shaders::kPanelBatchVert};
    const PanelMesh batch_mesh = panel_mesh(kBatchColumns);
    // The shader's corner count and record stride come from the C++ types, so a change to
    // BatchPanel or kBatchColumns reaches both sides together.
    const std::string batch_sizes = fmt::format("#define BATCH_CORNERS {}\n#define BATCH_TEXELS {}\n",
                                                batch_mesh.vertices.size(), sizeof(BatchPanel) / 16);
    // Given to the vertex stage alone, ahead of the uniform source that both stages include.
    const ShaderFile vertex_side{"(batch vertex)", "#define BATCH_VERTEX\n"};
    std::vector<float> corners;
    for (const PanelVertex& vertex : batch_mesh.vertices)
        corners.insert(corners.end(), {vertex.x, vertex.y, vertex.u, vertex.v});
    std::uint32_t batch_programs[2] = {};
    const char* batch_defines[2] = {"#define PANEL_GROUND\n", "#define PANEL_LABEL\n"};
    for (int entry = 0; entry < 2; ++entry) {
        auto program = build_stage_program("panel batch shader", {vertex_side, batch_uni, batch_vertex},
                                           {batch_uni, {"panel.frag", fragment}},
                                           std::string(batch_defines[entry]) + batch_sizes);
        if (!program) return std::unexpected(program.error());
        batch_programs[entry] = *program;
        glUniformBlockBinding(*program, glGetUniformBlockIndex(*program, "BatchUni"), 0);
        glUseProgram(*program);
        glUniform1i(glGetUniformLocation(*program, "panel_tex"), 0);
        // Unit 1 is where draw_batch binds the buffer texture; unit 0 stays with the panel
        // texture.
        glUniform1i(glGetUniformLocation(*program, "panels"), 1);
        // Bodies are given texel 0 and bands texel 4, 64 bytes into the same record, so one upload
        // serves both kinds of draw.
        glUniform1i(glGetUniformLocation(*program, "matrix_texel"), entry == 0 ? 0 : 4);
        // The corners are uniforms, four floats to a corner, because the batch's vertex array
        // feeds no attributes. They are program state and need setting only once.
        glUniform4fv(glGetUniformLocation(*program, "corners"), static_cast<GLsizei>(batch_mesh.vertices.size()),
                     corners.data());
    }
    stage->batch_ground_ = batch_programs[0];
    stage->batch_label_ = batch_programs[1];

    const std::string vignette = vignette_fragment_source();
    auto vignette_program = build_stage_program("vignette shader", {{"vignette.vert", shaders::kVignetteVert}},
                                                {{"vignette.frag", vignette}});
    if (!vignette_program) return std::unexpected(vignette_program.error());
    bind_uni(*vignette_program, "VigUni");
    stage->vignette_ = {*vignette_program, Blend::kStraight, false, DepthTest::kAlways, 0};

    // A bound sampler object overrides the texture's own filter and wrap settings, so panel
    // textures are read alike however they were made.
    glGenSamplers(1, &stage->panel_sampler_);
    const GLuint sampler = stage->panel_sampler_;
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, 32.0f);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
    glGenSamplers(1, &stage->kept_sampler_);
    for (const GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glSamplerParameteri(stage->kept_sampler_, wrap, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(stage->kept_sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A kept texture is rastered at twice the density it shows at, at most: with the bias its
    // full level serves down to that 2:1, where the text is read, and one bilinear look-up of the
    // nearest level a pixel halves what a software renderer pays for the blend of two levels.
    glSamplerParameteri(stage->kept_sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // At 2:1 the computed level is 1; the bias makes it 0.5, which still rounds to level 0.
    // Without it, level 1 would be read at that size.
    glSamplerParameterf(stage->kept_sampler_, GL_TEXTURE_LOD_BIAS, -0.5f);

    glGenTextures(1, &stage->blank_);
    glBindTexture(GL_TEXTURE_2D, stage->blank_);
    const std::uint8_t texel[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    label_object(GL_TEXTURE, stage->blank_, "blank (never sampled)");

    auto mipgen = MipGen::create();
    if (!mipgen) return std::unexpected(mipgen.error());
    stage->mipgen_ = std::move(*mipgen);
    // The quads are created with the stage's own sample count, so they fit the multisampling of
    // the target it draws to.
    auto image_quads = render_core::Quads::create(static_cast<int>(sample_count));
    if (!image_quads) return std::unexpected(image_quads.error().message);
    stage->image_quads_ = std::move(*image_quads);
    auto picture_quads = render_core::Quads::create(static_cast<int>(sample_count));
    if (!picture_quads) return std::unexpected(picture_quads.error().message);
    stage->picture_quads_ = std::move(*picture_quads);
    stage->image_table_ = std::make_unique<render_core::ImageCache>();
    return stage;
}

StageRenderer::~StageRenderer() {
    previews_.clear();
    // Supersampled entries carry texture 0 and have nothing to delete here.
    for (const MsaaRaster& raster : msaa_rasters_)
        if (raster.texture) glDeleteTextures(1, &raster.texture);
    // band_ and band_cut_ are left out because they share label_'s program, which must be deleted
    // once.
    for (GLuint program : {panel_.program, label_.program, ground_.program, interior_.program, vignette_.program,
                           batch_ground_, batch_label_})
        if (program) glDeleteProgram(program);
    if (panel_sampler_) glDeleteSamplers(1, &panel_sampler_);
    if (kept_sampler_) glDeleteSamplers(1, &kept_sampler_);
    if (blank_) glDeleteTextures(1, &blank_);
    for (GLuint buffer : {mesh_vb_, mesh_ib_, batch_ib_, batch_panels_})
        if (buffer) glDeleteBuffers(1, &buffer);
    if (batch_texture_) glDeleteTextures(1, &batch_texture_);
    for (GLuint array : {mesh_vao_, batch_vao_})
        if (array) glDeleteVertexArrays(1, &array);
}

// Only the stage's own records change here for an added image; its texture is made later by
// upload_images. Kinds not listed are ignored.
void StageRenderer::apply(const StageUpdate& update) {
    switch (update.kind) {
        case kUpdateAddImage: {
            if (!update.image) return;
            // The key pairs the id with the side in pixels, so one id can be held at several
            // sizes. An image with the same id and side replaces the earlier one.
            images_[ImageKey{update.id, update.image->side}] = *update.image;
            // Marks the pixels as new. Without it upload_images would find the old texture under
            // the same key and skip the replacement.
            fresh_images_.insert(ImageKey{update.id, update.image->side});
            ++image_generation_;
            return;
        }
        case kUpdateRemoveImage:
            // Removal goes by id alone and takes all its sizes, pending uploads among them.
            std::erase_if(images_, [&](const auto& entry) { return entry.first.key == update.id; });
            std::erase_if(fresh_images_, [&](const ImageKey& key) { return key.key == update.id; });
            image_table_->forget(update.id);
            ++image_generation_;
            return;
        case kUpdateDeckSnapshot: snapshot_requested = true; return;
        case kUpdateFonts:
            // The ladder and its atlas hold glyphs of the old faces; the next frame builds them
            // again from the font system's current faces.
            direct_slot_.reset();
            // Unset together with the slot, so that the next set_fill builds for whichever mode is
            // wanted then.
            fill_mode_ = FillMode::kUnset;
            return;
        default: return;
    }
}

// Stores an image when the table has no texture for its id and side, or when its pixels are fresh.
// Run it after apply and before prepare_layer_image, which draws from the table.
void StageRenderer::upload_images() {
    for (const auto& [key, image] : images_) {
        if (image_table_->get(key.key, key.side) && !fresh_images_.contains(key)) continue;
        image_table_->store(*image_quads_, key.key, image.pixels, image.side);
    }
    fresh_images_.clear();
}

// Queues at most one quad. The image is looked up by the rectangle's shorter side in pixels, so
// one held only at another size is not drawn, nor is one in mode 0 or 2.
void StageRenderer::prepare_layer_image(const dashboard::LayerImage& image, float width, float height, float scale) {
    // Cleared and uploaded on each call, even with nothing to draw, so the previous layer's image
    // is not left in the list.
    image_quads_->clear();
    // The table keeps a texture after its image is removed; the stage's own list says what is live.
    if (image.mode != 0 && image.mode != 2 &&
        images_.contains(ImageKey{image.key, render_core::scale_px(std::min(image.rect.width, image.rect.height), scale)}))
        image_table_->draw(image_quads_->list(), image.key,
                           render_core::RectF{image.rect.x, image.rect.y, image.rect.width, image.rect.height},
                           image.radius, scale, 1.0f);
    image_quads_->upload(width, height, scale);
}

namespace {

// Sets both sides of each choice instead of relying on the last pipeline. The colour mask and
// depth range are not touched here, so a draw that changes them must restore them itself.
void apply_state(const StagePipeline& pipeline) {
    glUseProgram(pipeline.program);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    const GLenum source = pipeline.blend == Blend::kStraight ? GL_SRC_ALPHA : GL_ONE;
    // A straight colour of 0.8 at alpha 0.5 adds 0.4 to half of what is there; a premultiplied
    // source already carries the 0.4. Alpha adds up the same way for both: 0.5 over 0.5 gives 0.5
    // + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(source, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(pipeline.depth == DepthTest::kLess        ? GL_LESS
                : pipeline.depth == DepthTest::kLessEqual ? GL_LEQUAL
                                                          : GL_ALWAYS);
    glDepthMask(pipeline.depth_write ? GL_TRUE : GL_FALSE);
    if (pipeline.bias != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The slope factor is 0, so the shift is the same however far a panel is tilted. Positive
        // units push it away from the viewer, and negative ones bring it nearer.
        glPolygonOffset(0.0f, static_cast<float>(pipeline.bias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // panel_mesh winds its triangles clockwise with y up, which GL's default culling would treat
    // as back faces.
    glDisable(GL_CULL_FACE);
}

}  // namespace

// Texture 0 stands for no texture, and the blank one is bound in its place.
void StageRenderer::draw_quad(const StagePipeline& pipeline, std::uint32_t uniform, std::uint32_t texture) const {
    apply_state(pipeline);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniform);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture : blank_);
    glBindSampler(0, panel_sampler_);
    glBindVertexArray(mesh_vao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quad_index_count()), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    // Left bound, the sampler would override the settings of textures that later draws put on unit
    // 0.
    glBindSampler(0, 0);
}

// Draws the same mesh and pipeline as a panel body, but through the kept sampler. There is no
// blank fallback, so the caller must pass a real texture.
void StageRenderer::draw_kept_body(std::uint32_t uniform, std::uint32_t texture) const {
    apply_state(panel_);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniform);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(0, kept_sampler_);
    glBindVertexArray(mesh_vao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quad_index_count()), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    glBindSampler(0, 0);
}

namespace {

// Fresh storage every upload: the software renderer may still be reading the last one.
void upload_batch(GLuint buffer, std::span<const BatchPanel> panels) {
    glBindBuffer(GL_TEXTURE_BUFFER, buffer);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(panels.size_bytes()), panels.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

}  // namespace

// Keeps a view of the panels, not a copy: the caller's array must stay alive and unchanged until
// the last draw_batch that uses it. An empty span ends the batch, and draw_batch then does
// nothing.
void StageRenderer::set_batch(std::span<const BatchPanel> panels, const Uni& body, const Uni& band) {
    batch_ = panels;
    batch_uploaded_ = false;
    if (panels.empty()) return;
    batch_body_->write(body);
    batch_band_->write(band);
    // A batch that fits one run is uploaded once here, and bodies and bands both draw from it. A
    // larger one is left to draw_batch, which uploads it run by run.
    if (panels.size() <= batch_run) {
        upload_batch(batch_panels_, panels);
        batch_uploaded_ = true;
    }
    const std::size_t slots = std::min(panels.size(), batch_run);
    if (slots <= batch_slots_) return;
    // Each slot's triangles as panel_mesh lays them out, over the slot's own run of vertices.
    const PanelMesh mesh = panel_mesh(kBatchColumns);
    // Grows by half to avoid a rebuild for each added panel, within 1024 and batch_run: 100 slots
    // make 1024 and 2000 make 3000, while 6000 make 8192 if that is the run. The buffer does not
    // shrink.
    batch_slots_ = std::min(std::max<std::size_t>(slots + slots / 2, 1024), batch_run);
    std::vector<std::uint32_t> indices;
    indices.reserve(batch_slots_ * mesh.indices.size());
    for (std::size_t slot = 0; slot < batch_slots_; ++slot) {
        // With 2 columns a slot has 6 vertices, so slot 2 starts at vertex 12 and the shader can
        // divide by 6 to get the slot back. Such numbers soon pass 65535, hence the 32-bit
        // indices.
        const auto first = static_cast<std::uint32_t>(slot * mesh.vertices.size());
        for (const std::uint16_t index : mesh.indices) indices.push_back(first + index);
    }
    // Binding the vertex array brings its index buffer with it, and that is the buffer
    // glBufferData fills.
    glBindVertexArray(batch_vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

void StageRenderer::draw_batch(Batch kind, bool cut) const {
    if (batch_.empty()) return;
    // A copy of the single-panel pipeline with just the program swapped, so batched panels blend
    // and test depth as single ones do.
    StagePipeline pipeline = kind == Batch::kBodies ? ground_ : band_pipeline(cut);
    pipeline.program = kind == Batch::kBodies ? batch_ground_ : batch_label_;
    apply_state(pipeline);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, kind == Batch::kBodies ? batch_body_->id() : batch_band_->id());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, batch_texture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, blank_);
    glBindSampler(0, panel_sampler_);
    glBindVertexArray(batch_vao_);
    // In order, a run at a time when the batch is larger than the buffer texture holds.
    for (std::size_t first = 0; first < batch_.size(); first += batch_run) {
        const std::span<const BatchPanel> run = batch_.subspan(first, std::min(batch_run, batch_.size() - first));
        // The index buffer always counts from slot 0, so each run has to be moved to the start of
        // the buffer before it is drawn. With a run of 8192, a batch of 20000 goes out as 8192,
        // 8192 and 3616.
        if (!batch_uploaded_) upload_batch(batch_panels_, run);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.size() * 6 * kBatchColumns), GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
}

// Writes depth and no colour, a little behind the panel's real depth, so that things farther away
// are rejected before they are shaded.
void StageRenderer::draw_interior_depth(std::uint32_t uniform) const {
    apply_state(interior_);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniform);
    glBindVertexArray(mesh_vao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quad_index_count()), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    // apply_state does not set the colour mask, so without this later draws would show nothing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Fills just the pixels nothing has covered, so it can run after the panels. It relies on the
// depth buffer having been cleared to 1.0.
void StageRenderer::draw_vignette_behind(std::uint32_t uniform) const {
    apply_state(vignette_);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniform);
    glBindVertexArray(mesh_vao_);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    // Puts the whole triangle at depth 1.0. Under less-or-equal it passes where the clear value
    // remains and fails wherever something nearer wrote depth.
    glDepthRange(1.0, 1.0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The depth range is outside apply_state, and a range left at 1..1 would flatten all later
    // draws onto the far plane.
    glDepthRange(0.0, 1.0);
    glDepthFunc(GL_LESS);
    // The vignette's pipeline turned depth writes off, and glClear obeys that mask too, so a later
    // depth clear would have no effect.
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBindVertexArray(0);
}

// Sets the state without drawing: the vignette's program, straight blending, a depth test that
// always passes, no depth writes and no vertex array.
void StageRenderer::use_vignette_state() const {
    apply_state(vignette_);
    glBindVertexArray(0);
}

// When opaque, the vignette replaces the target's colour and alpha; otherwise it is blended over
// them. Neither way changes the depth buffer.
void StageRenderer::draw_vignette(std::uint32_t uniform, bool opaque) const {
    apply_state(vignette_);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniform);
    glBindVertexArray(mesh_vao_);  // no attributes are read: the triangle comes from the vertex index
    if (opaque) {
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (opaque) {
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    glBindVertexArray(0);
}

// Does nothing while a slot exists, so a change of mode takes effect only after the old slot is
// reset, as set_fill does.
void StageRenderer::make_direct_slot(const std::function<std::unique_ptr<render_core::GlyphRasterizer>()>& fonts,
                                     FillMode mode) {
    if (direct_slot_) return;
    if (sample_count_ <= 1) {
        // A refused stage never gets a slot, so set_fill comes back here on each call; the flag
        // keeps the message to one per process.
        static bool refused = false;
        if (!std::exchange(refused, true))
            terminal_line("[viewer] DASH_DIRECT_DRAW refused: the host target is single-sampled and the direct pass "
                          "draws raw meshes (ruling Q14); the picture path stands");
    } else {
        const std::uint32_t ceiling = atlas_ceiling(max_texture_2d_);
        DirectSlot slot;
        slot.ladder = std::make_unique<render_core::GlyphLadder>(ceiling, render_core::make_gl_atlas_storage, fonts);
        // The waker may have been set before any ladder existed, and a rebuilt ladder needs it
        // again.
        if (ladder_waker_) slot.ladder->set_waker(ladder_waker_);
        // The atlas is built on the ladder object itself. Moving the slot below moves pointers
        // only, so that object keeps its address.
        slot.atlas = std::make_unique<LadderAtlas>(*slot.ladder);
        auto pass = DirectPass::create(static_cast<int>(sample_count_), mode == FillMode::kLegacy);
        // The shaders ship with the program: one that cannot compile them is a broken build.
        if (!pass) panic("the direct pass's shaders compile: " + pass.error());
        slot.pass = std::move(*pass);
        terminal_line(fmt::format("[viewer] GLYPH LADDER on: every posed glyph draws from it -- the band titles, the pills, the "
                           "ghost label, and under the direct slot the records too ({} rungs, atlas ceiling {})",
                           render_core::kTopRung + 1, ceiling));
        const std::string fill = fill_line(mode == FillMode::kLegacy, slot.pass->depth_biases());
        terminal_line(std::string_view(fill).substr(0, fill.size() - 1));
        direct_slot_ = std::move(slot);
        // The rasters' flat slots belong to the direct slot they were made under: a new one starts empty.
        raster_slots_.clear();
        // Must go back to 0 along with the clear: next_raster_slot would otherwise index past the
        // end of the empty list.
        raster_slots_used_ = 0;
        rebuilds = deferred = flat_builds = 0;
        flat_build_ms = 0.0f;
        ++direct_generation_;
        fill_mode_ = mode;
    }
}

// Meant to run once a frame, before glyphs are drawn. The slot is built whether or not direct
// drawing is wanted, since band titles and pills draw from its ladder too; `direct_wanted` affects
// only the result and the one-time message.
FillResult StageRenderer::set_fill(const std::function<std::unique_ptr<render_core::GlyphRasterizer>()>& fonts,
                                   bool direct_wanted, bool legacy_wanted) {
    const FillMode wanted = legacy_wanted ? FillMode::kLegacy : FillMode::kCut;
    // Switching between legacy and cut drops the slot, and the next lines build one for the new
    // mode. An unset mode means there is no older choice to undo.
    if (fill_mode_ != FillMode::kUnset && fill_mode_ != wanted) direct_slot_.reset();
    FillResult result;
    if (!direct_slot_) make_direct_slot(fonts, wanted);
    if (direct_slot_ && direct_wanted) {
        static bool announced = false;
        if (!std::exchange(announced, true))
            terminal_line("[viewer] DIRECT DRAW on: previews and the flight draw their records through the panel pose");
        result.direct_draw_on = true;
    }
    // Counted even without a slot, because prune_msaa_rasters measures age by it.
    ++ladder_frame_;
    if (direct_slot_) {
        direct_slot_->ladder->begin_frame(ladder_frame_);
        direct_slot_->ladder->drain_results();
        result.slot_live = true;
    }
    return result;
}

// Keeps the waker for ladders made later and hands it to the present one. An empty waker is stored
// but not passed on.
void StageRenderer::set_ladder_waker(std::function<void()> waker) {
    ladder_waker_ = std::move(waker);
    if (direct_slot_ && ladder_waker_) direct_slot_->ladder->set_waker(ladder_waker_);
}

// Null both for an id the stage does not hold and for a set with no picture yet. The pointer is
// borrowed, and is good only while previews_ keeps that entry.
const PanelTextures* StageRenderer::preview_picture(std::uint64_t id) const {
    const auto found = previews_.find(id);
    return found != previews_.end() && found->second->holds_picture() ? found->second.get() : nullptr;
}

// Entries shift when one is erased, so an index from msaa_target must not be kept across this
// call.
void StageRenderer::prune_msaa_rasters(const std::function<bool(const MsaaRaster&)>& needed, bool rasters_on,
                                       PixelSize reserve) {
    // A target last used at frame 400 is kept through frame 999 and can go at 1000. A last_used
    // ahead of the frame count is taken as age 0, where a plain unsigned subtraction would wrap to
    // a huge age.
    constexpr std::uint64_t kKeptFrames = 600;
    std::erase_if(msaa_rasters_, [&](const MsaaRaster& raster) {
        if (needed(raster)) return false;
        // A target used lately waits for the next raster of its size while panels raster at all
        // and it fits the window's reserve; a supersampled one, four times the texels, goes as
        // soon as nothing needs it.
        const bool recent = ladder_frame_ - std::min(raster.last_used, ladder_frame_) < kKeptFrames;
        const bool fits = raster.width <= reserve.width && raster.height <= reserve.height;
        if (rasters_on && raster.scale <= 1.0f && fits && recent) return false;
        // The predicate runs once for each entry, so deleting the texture inside it happens just
        // once.
        if (raster.texture) glDeleteTextures(1, &raster.texture);
        return true;
    });
}

// Hands out pooled slots in order and adds one when all are in use. The list holds pointers, so
// references given out earlier survive its growth.
FlatSlot& StageRenderer::next_raster_slot() {
    if (raster_slots_used_ == raster_slots_.size()) raster_slots_.push_back(std::make_unique<FlatSlot>());
    return *raster_slots_[raster_slots_used_++];
}

// Returns an index and not a reference, since adding an entry can move the others. Scale matters
// only as above 1 or not: 0.5 and 1.0 match the same entry.
std::size_t StageRenderer::msaa_target(std::uint32_t format, std::uint32_t width, std::uint32_t height, float scale) {
    const bool supersampled = scale > 1.0f;
    for (std::size_t index = 0; index < msaa_rasters_.size(); ++index) {
        const MsaaRaster& raster = msaa_rasters_[index];
        if (raster.width == width && raster.height == height && (raster.scale > 1.0f) == supersampled) return index;
    }
    // last_used starts at 0, so once the frame count reaches 600 a prune treats the entry as old
    // unless it is needed or its last_used has been updated.
    MsaaRaster raster{width, height, 0, scale, 0};
    // Supersampled entries get no multisampled texture here; their texture stays 0.
    if (!supersampled) {
        glGenTextures(1, &raster.texture);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, raster.texture);
        // Uses 4 samples, whatever sample count the stage was created with.
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, format, static_cast<GLsizei>(width),
                                static_cast<GLsizei>(height), GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        label_object(GL_TEXTURE, raster.texture, "panel raster msaa");
    }
    msaa_rasters_.push_back(raster);
    return msaa_rasters_.size() - 1;
}

}  // namespace velmar::dashboard_gfx
