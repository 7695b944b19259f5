/*
 * Lays environment variables over the defaults of the settings struct, so a variable that is
 * absent or does not parse leaves its default in place. The overload at the end supplies the
 * process environment and the log stream.
 */
#include "dashboard/dashboard_view/viewer/viewer_settings.hpp"

#include <charconv>
#include <cmath>
#include <iostream>

#include <fmt/format.h>

#include "base/env.hpp"
#include "base/log_line.hpp"
#include "base/unicode.hpp"

namespace velmar::dashboard_view {
namespace {

// The number must fill the whole trimmed text: " 6.5 " gives 6.5, while "6.5ms" stops at the "m"
// and gives nothing.
std::optional<float> parse_float(std::string_view text) {
    text = unicode::trim_ascii(text);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The match is case-sensitive, so "OFF" does not count as off, and neither does empty text.
bool is_off(std::string_view text) {
    const std::string_view trimmed = unicode::trim_ascii(text);
    return trimmed == "0" || trimmed == "off" || trimmed == "false" || trimmed == "no";
}

}  // namespace

ViewerSettings read_viewer_settings(const EnvReader& env, bool has_pool, std::ostream& lines) {
    ViewerSettings settings;
    if (auto text = env("DASH_RASTER_K")) {
        if (auto k = env::parse_unsigned(*text)) {
            settings.raster_k = *k;
            lines << fmt::format("[viewer] raster budget K = {} (DASH_RASTER_K)\n", *k);
        }
    }
    if (auto text = env("DASH_GLASS_G")) {
        if (auto g = env::parse_unsigned(*text)) {
            settings.glass_cap = *g;
            lines << fmt::format("[viewer] glass cap G = {} (DASH_GLASS_G)\n", *g);
        }
    }
    if (auto text = env("DASH_RASTER_MS")) {
        if (auto ms = parse_float(*text)) {
            settings.raster_ms = *ms;
            lines << fmt::format("[viewer] raster allowance = {} ms (DASH_RASTER_MS)\n", *ms);
        }
    }
    // A variable that is set but empty leaves fill off, whereas on the next line it turns direct
    // draw on.
    if (auto text = env("DASH_FILL")) settings.fill = !text->empty() && !is_off(*text);
    if (auto text = env("DASH_DIRECT_DRAW")) settings.direct_draw = text->empty() || !is_off(*text);
    // The text must be exactly "inline", untrimmed.
    settings.cuts_inline = !has_pool || env("DASH_CUTS") == std::optional<std::string>("inline");
    if (auto text = env("DASH_CUT_SLOW_MS")) {
        const std::optional<float> ms = parse_float(*text);
        // from_chars also accepts "inf" and "nan", hence the finite test.
        if (ms && std::isfinite(*ms) && *ms >= 0.0f) settings.cut_slow_ms = *ms;
    }
    return settings;
}

ViewerSettings read_viewer_settings(bool has_pool) {
    return read_viewer_settings([](const char* name) { return env::get(name); }, has_pool, log::line_stream("dashboard_view"));
}

}  // namespace velmar::dashboard_view
