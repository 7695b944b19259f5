/*
 * Turns the texts of the renderer and viewer switches into typed values, leaving the reading of
 * the environment to the caller. Numeric switches go through strict parsers, except the
 * preparation limit, which does its own parsing because it must tell -1 from other text. A text
 * that fails its rule leaves the default standing, and only the preparation limit reports an
 * error. The two view menu functions return arrays matched by position, so a reordering has to be
 * made in both.
 */
#include "app/velmar_client/init/settings.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/decimal.hpp"
#include "base/unicode.hpp"

namespace velmar::velmar_client {

std::optional<std::uint64_t> parse_unsigned_strict(std::string_view text, int bits) {
    const std::optional<std::uint64_t> value = parse_decimal<std::uint64_t>(text);
    // The width test comes first because shifting a 64-bit one by 64 places is undefined. For 32
    // bits the largest accepted value is 4294967295.
    if (!value || (bits < 64 && *value > (std::uint64_t{1} << bits) - 1)) return std::nullopt;
    return value;
}

std::optional<float> parse_f32(std::string_view text) {
    // Read as a double and narrowed, so that a value past the float range becomes an infinity.
    const std::optional<double> value = parse_decimal<double>(text);
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
}

RendererSettings read_renderer_settings(std::optional<std::string_view> tex_max, std::optional<std::string_view> lod_k,
                                        std::optional<std::string_view> lod_ms, std::optional<std::string_view> lod_g,
                                        std::optional<std::string_view> perf, std::optional<std::string_view> gpu_bracket) {
    RendererSettings settings;
    if (tex_max)
        if (auto value = parse_unsigned_strict(unicode::trim_ascii(*tex_max), 32)) settings.tex_max = static_cast<std::uint32_t>(*value);
    // Unlike the texture limit above, this text is not trimmed, so "12 " fails to parse and the
    // default of 8 stays.
    if (lod_k)
        if (auto value = parse_unsigned_strict(*lod_k, 64)) settings.lod_k = *value;
    if (lod_ms)
        if (auto value = parse_f32(*lod_ms)) settings.lod_ms = *value;
    if (lod_g)
        if (auto value = parse_unsigned_strict(*lod_g, 64)) settings.lod_g = *value;
    settings.perf_gpu = perf && *perf == "1";
    settings.gpu_bracket_scratch = gpu_bracket && unicode::equals_ascii_ignoring_case(unicode::trim_ascii(*gpu_bracket), "scratch");
    settings.perf = perf && *perf == "1";
    return settings;
}

std::expected<PrepLimit, std::string> read_prep_limit(std::optional<std::string_view> text) {
    if (!text) return PrepLimit{4};
    // Set but empty (or blank) is refused like any other value outside the range.
    std::string_view trimmed = unicode::trim_ascii(*text);
    // The sign is taken off by hand because from_chars does not accept a leading "+".
    bool negative = false;
    if (!trimmed.empty() && (trimmed.front() == '+' || trimmed.front() == '-')) {
        negative = trimmed.front() == '-';
        trimmed.remove_prefix(1);
    }
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), magnitude);
    // The search for a non-digit matters for "--1": one sign is removed, and from_chars would
    // still read the remaining "-1" as a number.
    const bool digits_only = !trimmed.empty() && end == trimmed.data() + trimmed.size() && error == std::errc() &&
                             trimmed.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits_only) {
        const std::int64_t value = negative ? -magnitude : magnitude;
        if (value == -1) return PrepLimit{std::nullopt};
        if (value >= 1 && value <= 128) return PrepLimit{static_cast<std::uint32_t>(value)};
    }
    return std::unexpected(std::string(kPrepLimitError));
}

bool read_fill_legacy(std::optional<std::string_view> text) { return text && unicode::equals_ascii_ignoring_case(unicode::trim_ascii(*text), "legacy"); }

float read_cut_slow_ms(std::optional<std::string_view> text) {
    if (!text) return 8.0f;
    const auto value = parse_f32(unicode::trim_ascii(*text));
    // Infinity, NaN and negative values give 8, while 0 is kept as a real threshold.
    return value && std::isfinite(*value) && *value >= 0.0f ? *value : 8.0f;
}

bool read_direct_draw(std::optional<std::string_view> text) {
    if (!text) return true;
    const std::string_view trimmed = unicode::trim_ascii(*text);
    return !(trimmed == "0" || unicode::equals_ascii_ignoring_case(trimmed, "picture"));
}

bool read_cuts_inline(std::optional<std::string_view> text, bool has_pool) {
    // Without a pool the cuts have to run inline, whatever the text says.
    if (!has_pool) return true;
    return text && unicode::equals_ascii_ignoring_case(unicode::trim_ascii(*text), "inline");
}

std::array<ViewMenuItem, 5> view_menu_items() {
    return {{{"Cylinder", "rows"}, {"Grid", "grid-four"}, {"Auto-rotate", "arrows-clockwise"}, {"Curve", "wave-sine"},
             {"Name labels", "tag"}}};
}

std::array<ViewMark, 5> view_marks(bool grid, ViewerFlags flags) {
    // Same order as view_menu_items. The grid disables rotation and curve but leaves their check
    // marks showing the stored flags.
    return {{{!grid, true}, {grid, true}, {flags.auto_rotate, !grid}, {flags.curve, !grid}, {flags.name_labels, true}}};
}

}  // namespace velmar::velmar_client
