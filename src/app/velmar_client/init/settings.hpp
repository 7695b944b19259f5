#pragma once
// Readers of the renderer and viewer switches. Each call reads the environment afresh, so a
// window opened later sees the switches as they are then. Bad values give the default silently,
// except DASH_DATA_PREP_LIMIT, whose reader returns the refusal text.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::velmar_client {

struct RendererSettings {
    std::optional<double> fixed_step;        // ms; golden runs only
    std::optional<std::uint32_t> tex_max;    // DASH_TEX_MAX
    std::uint64_t rebuild_cap = 3;
    std::uint64_t lod_k = 8;                 // DASH_LOD_K
    std::uint64_t lod_g = 3;                 // DASH_LOD_G
    std::uint32_t gpu_count = 1;
    float lod_ms = 6.0f;                     // DASH_LOD_MS
    std::array<bool, 7> ab_skips{};
    bool gpu_flag = true;
    bool perf_gpu = false;                   // DASH_PERF == "1"
    bool gpu_bracket_scratch = false;        // DASH_GPU_BRACKET
    bool perf = false;                       // DASH_PERF == "1"
};

// The pure rules, over a variable's text (absent when unset), for the readers below and tests.
// Unsigned: optional "+", then decimal digits that fit the width; trimmed or not as named.
// A setting that may be absent, as a view of its text.
inline std::optional<std::string_view> setting_view(const std::optional<std::string>& value) {
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
}
std::optional<std::uint64_t> parse_unsigned_strict(std::string_view text, int bits);
std::optional<float> parse_f32(std::string_view text);
RendererSettings read_renderer_settings(std::optional<std::string_view> tex_max, std::optional<std::string_view> lod_k,
                                        std::optional<std::string_view> lod_ms, std::optional<std::string_view> lod_g,
                                        std::optional<std::string_view> perf, std::optional<std::string_view> gpu_bracket);

// DASH_DATA_PREP_LIMIT: unset or blank 4; -1 no limit (nothing); 1..128 that limit; else the
// error text.
struct PrepLimit {
    std::optional<std::uint32_t> limit;  // absent: unlimited
};
inline constexpr std::string_view kPrepLimitError =
    "DASH_DATA_PREP_LIMIT must be -1 (unlimited) or an integer in 1..=128; unset defaults to 4";
std::expected<PrepLimit, std::string> read_prep_limit(std::optional<std::string_view> text);

bool read_fill_legacy(std::optional<std::string_view> text);      // DASH_FILL
float read_cut_slow_ms(std::optional<std::string_view> text);     // DASH_CUT_SLOW_MS
bool read_direct_draw(std::optional<std::string_view> text);      // DASH_DIRECT_DRAW
bool read_cuts_inline(std::optional<std::string_view> text, bool has_pool);  // DASH_CUTS

struct ViewMenuItem {
    std::string_view label;
    std::string_view icon;
};
// The view menu of a dashboard viewer, in order.
std::array<ViewMenuItem, 5> view_menu_items();

// The check marks and enabled states of the view menu for a viewer's flags.
struct ViewMark {
    bool checked = false;
    bool enabled = true;
};
struct ViewerFlags {
    bool auto_rotate = false;
    bool curve = false;
    bool name_labels = false;
};
std::array<ViewMark, 5> view_marks(bool grid, ViewerFlags flags);

}  // namespace velmar::velmar_client
