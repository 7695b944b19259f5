/*
 * Turns text from environment variables into typed start-up settings. The readers ask a Lookup for
 * a variable by name, parse the text, and keep the default when it is unset or does not parse.
 * Where a value is worth announcing they append a line to the caller's list, so the order of the
 * reads is the order of the lines. Nothing is kept between calls: results go out in the returned
 * structs or in the settings passed in. The chrome measures at the end are separate and depend on
 * the UI size alone.
 */
#include "app/velmar_client/init/viewer_switches.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include "app/velmar_client/init/settings.hpp"
#include "base/env.hpp"
#include "base/quoted.hpp"
#include "base/unicode.hpp"
#include "net/session/text.hpp"

namespace velmar::velmar_client {

namespace {

// Unsigned as the switches read it: valid UTF-8, trimmed, an optional "+", digits within 64 bits.
std::optional<std::uint64_t> unsigned_switch(const std::optional<std::string>& text) {
    // Text that is not valid UTF-8 gives the same empty result as an unset variable, so callers
    // cannot tell a bad value from a missing one.
    if (!text || !session::is_valid_utf8(*text)) return std::nullopt;
    return parse_unsigned_strict(unicode::trim(*text), 64);
}

// No range is checked here; a caller that needs bounds or must exclude NaN does that itself, as
// the preview margin does.
std::optional<float> float_switch(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return parse_f32(unicode::trim(*text));
}

}  // namespace

// "NoText, foo,,nopills" sets skips[1] and skips[6], puts "foo" in unknown and passes over the
// empty piece.
AbSkipsParse parse_ab_skips(std::string_view text) {
    AbSkipsParse parsed;
    while (true) {
        const auto comma = text.find(',');
        // Without a comma, substr(0, npos) takes the whole rest, so the last word needs no case of
        // its own.
        const std::string name = unicode::ascii_lower(unicode::trim(text.substr(0, comma)));
        if (!name.empty()) {
            const auto known = std::find(kAbSkipNames.begin(), kAbSkipNames.end(), name);
            if (known == kAbSkipNames.end()) {
                parsed.unknown.push_back(name);
            } else {
                // The position in kAbSkipNames is the flag's index, so reordering the names
                // changes which flag a word sets.
                parsed.skips[static_cast<std::size_t>(known - kAbSkipNames.begin())] = true;
            }
        }
        // This test has to come before remove_prefix: npos + 1 wraps to 0, which would remove
        // nothing and repeat the last word forever.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return parsed;
}

// The views point into the constant kAbSkipNames, so they stay valid after the flags passed in are
// gone.
std::vector<std::string_view> ab_skip_names(const std::array<bool, 7>& skips) {
    std::vector<std::string_view> names;
    for (std::size_t index = 0; index < kAbSkipNames.size(); ++index)
        if (skips[index]) names.push_back(kAbSkipNames[index]);
    return names;
}

Lookup process_environment() {
    return [](const char* name) { return env::get(name); };
}

// The settings must already hold their defaults, because a variable that is unset leaves its field
// as it was.
void adjust_renderer_settings(RendererSettings& settings, const Lookup& lookup, Lines& lines) {
    if (const auto cap = unsigned_switch(lookup("DASH_REBUILD_CAP"))) {
        // Zero parses but is refused, and the line then names the cap that stays in force. Text
        // that does not parse changes nothing and adds no line.
        if (*cap > 0) {
            settings.rebuild_cap = *cap;
            lines.push_back(fmt::format("[viewer] rebuild cap = {} (DASH_REBUILD_CAP)", *cap));
        } else {
            lines.push_back(fmt::format("[viewer] DASH_REBUILD_CAP=0 refused: a zero cap defers every rung crossing "
                                        "forever (livelock); keeping {}",
                                        settings.rebuild_cap));
        }
    }
    // Any set, non-empty value is a measurement run, blanks included: it says so even when it names nothing.
    if (const auto ab = lookup("DASH_AB"); ab && !ab->empty()) {
        AbSkipsParse parsed = parse_ab_skips(*ab);
        // The whole set is replaced, not merged: a value with unknown words alone clears skips
        // that were set before.
        settings.ab_skips = parsed.skips;
        const auto listed = [](const auto& names) {
            std::string out = "[";
            // The text starts as "[", so a size above 1 means a name is already there and a
            // separator is due.
            for (const auto& name : names) out += (out.size() > 1 ? ", " : "") + velmar::quoted(name);
            return out + "]";
        };
        if (!parsed.unknown.empty())
            lines.push_back(fmt::format("[viewer] DASH_AB: unknown skip(s) {} ignored -- the names are {}",
                                        listed(parsed.unknown), listed(kAbSkipNames)));
        lines.push_back(fmt::format("[viewer] A/B SKIPS (DASH_AB): {} -- a measurement run, the picture is wrong on purpose",
                                    listed(ab_skip_names(parsed.skips))));
    }
    // 1000 times the float nearest 1/60, as the fixed clock steps it.
    if (lookup("DASH_GOLDEN")) settings.fixed_step = 1000.0 * static_cast<double>(1.0f / 60.0f);
}

// The returned switches start from the struct's defaults, and the reads below change single
// fields. The path line is written in both branches, so the list gains at least one line even with
// no variable set.
ViewerSwitches read_viewer_switches(const Lookup& lookup, bool has_worker_pool, Lines& lines) {
    ViewerSwitches switches;
    if (lookup("DASH_NO_STAGE_CLIP")) {
        switches.stage_clip = false;
        lines.emplace_back("[viewer] DASH_NO_STAGE_CLIP: off-stage cards lay out and draw at their inflated rects "
                           "(diagnostic build)");
    }
    // The assignment stores the result and the condition then tests whether there is a value, not
    // whether it is non-zero: "0" is kept and announced too. The next three switches work the same
    // way.
    if ((switches.raster_k = unsigned_switch(lookup("DASH_RASTER_K"))))
        lines.push_back(fmt::format("[viewer] raster budget K = {} (DASH_RASTER_K)", *switches.raster_k));
    if ((switches.gpu_ms_per_mtexel = float_switch(lookup("DASH_GPU_MS_PER_MTEXEL"))))
        lines.push_back(fmt::format("[viewer] GPU charge = {} ms/Mtexel (DASH_GPU_MS_PER_MTEXEL)", *switches.gpu_ms_per_mtexel));
    if ((switches.raster_ms = float_switch(lookup("DASH_RASTER_MS"))))
        lines.push_back(fmt::format("[viewer] raster allowance = {} ms (DASH_RASTER_MS)", *switches.raster_ms));
    if ((switches.glass_g = unsigned_switch(lookup("DASH_GLASS_G"))))
        lines.push_back(fmt::format("[viewer] glass cap G = {} (DASH_GLASS_G)", *switches.glass_g));
    // The comparison is exact and untrimmed, so " 0" or "false" leaves tier 2 on.
    if (const auto tier2 = lookup("DASH_TIER2"); tier2 && *tier2 == "0") {
        switches.tier2 = false;
        lines.emplace_back("[viewer] tier 2 OFF: previews at the stage extent (DASH_TIER2=0)");
    }
    // NaN is turned away first because std::clamp would hand it back unchanged, its comparisons
    // all being false.
    if (const auto margin = float_switch(lookup("DASH_PREVIEW_MARGIN")); margin && !std::isnan(*margin)) {
        // 0.5 becomes 1 and 20 becomes 8; the line below reports the held value, not the one
        // typed.
        switches.preview_margin = std::clamp(*margin, 1.0f, 8.0f);
        lines.push_back(fmt::format("[viewer] preview margin x{} (DASH_PREVIEW_MARGIN)", *switches.preview_margin));
    }
    if (const auto breath = lookup("DASH_PREVIEW_BREATH"); breath && *breath == "1") {
        switches.preview_breath = true;
        lines.emplace_back("[viewer] preview breath ON: 3D previews pulse and re-raster (DASH_PREVIEW_BREATH=1)");
    }
    // The string that lookup returns is a temporary that lives until the end of this statement, so
    // a view of it must not be kept beyond the call. The same holds for the reads below.
    switches.cuts_inline = read_cuts_inline(setting_view(lookup("DASH_CUTS")), has_worker_pool);
    switches.cut_slow_ms = read_cut_slow_ms(setting_view(lookup("DASH_CUT_SLOW_MS")));
    switches.direct_draw = read_direct_draw(setting_view(lookup("DASH_DIRECT_DRAW")));
    const std::string_view cuts = switches.cuts_inline ? "inline" : "pool";
    if (switches.direct_draw) {
        lines.push_back(fmt::format(
            "[viewer] DIRECT DRAW (the default since 2026-09-04; DASH_DIRECT_DRAW=0 for the picture path): records "
            "through the pose, no preview textures | cuts: {} (M3; DASH_CUTS=inline|pool, the default pool; the SLOW "
            "cut line's threshold {} ms, DASH_CUT_SLOW_MS)",
            cuts, switches.cut_slow_ms));
        // On the picture path DASH_FILL is not even looked up, so fill_legacy stays false there
        // and no line mentions it.
        switches.fill_legacy = read_fill_legacy(setting_view(lookup("DASH_FILL")));
        if (switches.fill_legacy)
            lines.emplace_back("[viewer] FILL LEGACY requested (DASH_FILL=legacy): the pre-cut record and depth ladder -- "
                               "the A/B's baseline");
    } else {
        lines.push_back(fmt::format(
            "[viewer] PICTURE PATH requested (DASH_DIRECT_DRAW=0): per-panel preview textures -- the pre-2026-09-04 "
            "default, kept for the level-of-detail read | cuts: {} (M3; DASH_CUTS=inline|pool, the default pool; the "
            "SLOW cut line's threshold {} ms, DASH_CUT_SLOW_MS)",
            cuts, switches.cut_slow_ms));
    }
    return switches;
}

// Unset, unreadable and zero all mean no stall and add no line. The value is just reported and
// returned here; the sleep itself is the caller's matter.
std::optional<std::uint64_t> read_stall_ms(const Lookup& lookup, Lines& lines) {
    const auto stall = unsigned_switch(lookup("DASH_STALL_MS"));
    if (!stall || *stall == 0) return std::nullopt;
    lines.push_back(fmt::format("[app] DASH_STALL_MS={}: a {:.0f} ms sleep injected into the root's frame after the "
                                "acquire-first guard, before encoding, every {} frames (marked stall.injected)",
                                *stall, static_cast<double>(*stall), 30));
    return stall;
}

// Of these switches the stall alone writes a line; the others are read silently.
DriverSwitches read_driver_switches(const Lookup& lookup, Lines& lines) {
    DriverSwitches switches;
    switches.stall_ms = read_stall_ms(lookup, lines);
    const auto perf = lookup("DASH_PERF");
    switches.perf_hud = perf && *perf == "1";
    const auto loop = lookup("DASH_PHASE_LOOP");
    // Trimmed, unlike DASH_PERF and DASH_BROWSER_LAYER: " 1 " turns this one on but not those.
    switches.phase_loop = loop && unicode::trim(*loop) == "1";
    if (const auto phase = lookup("DASH_PHASE_MS")) {
        const std::string_view text = unicode::trim(*phase);
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end check demands that the whole text was a number: "16.5" is taken, while "16.5ms"
        // stops at the "m" and is ignored. A leading "+" fails too, since from_chars does not
        // accept one. The last test drops zero, negatives and NaN.
        if (error == std::errc() && end == text.data() + text.size() && value > 0.0) switches.phase_ms = value;
    }
    const auto hud = lookup("DASH_HUD");
    // Set to an empty string still counts as on, because it differs from "0".
    switches.hud = hud && *hud != "0";
    const auto layer = lookup("DASH_BROWSER_LAYER");
    switches.browser_layer = layer && *layer == "1";
    return switches;
}

// Entries that change with the UI size come from a table row, and the rest are written in place.
// Together they must cover indices 0 to 41, since one left out would silently stay 0.
ViewerMetrics viewer_metrics(std::uint64_t ui_size) {
    // The numbers in the field names are the indices the values take in the result; p14_37 holds
    // the run from 14 to 37, which is 24 values.
    struct BySize {
        float p0, p1, p6, p9, p10, p11;
        std::array<float, 24> p14_37;
        float p39, p40, p41;
    };
    static constexpr std::array<BySize, 3> kSizes = {{
        {14.5f, 19, 200, 20, 11, 13.5f, {24, 10, 11.5f, 16, 14, 8, 72, 10, 56, 13, 17, 10, 13, 24, 42, 34, 20, 12, 24, 16, 24, 20, 34, 14}, 14.5f, 19, 10},
        {16, 22, 220, 22, 12, 15, {28, 12, 13, 17, 16, 10, 84, 12, 64, 14, 18, 11, 14, 28, 48, 38, 22, 14, 28, 18, 28, 22, 40, 16}, 16, 22, 12},
        {18, 23, 250, 24, 13, 17, {32, 14, 15, 21, 18, 12, 96, 14, 72, 15, 20, 12, 16, 32, 54, 42, 24, 16, 32, 20, 32, 24, 46, 18}, 18, 23, 14},
    }};
    // The size is unsigned, so one upper bound is enough: 7 falls back to row 1, and metrics[0]
    // becomes 16.
    const BySize& size = kSizes[ui_size <= 2 ? ui_size : 1];
    ViewerMetrics metrics{};
    metrics[0] = size.p0;
    metrics[1] = size.p1;
    metrics[2] = 8;
    metrics[3] = 2;
    metrics[4] = metrics[5] = 6;
    metrics[6] = size.p6;
    metrics[7] = 8;
    metrics[8] = 0.7f;
    metrics[9] = size.p9;
    metrics[10] = size.p10;
    metrics[11] = size.p11;
    metrics[12] = 0.1f;
    metrics[13] = 0.08f;
    // Fills 14 to 37 in one go; for the medium row metrics[14] is 28 and metrics[37] is 16. A
    // longer run would overwrite the entries from 38 on.
    std::copy(size.p14_37.begin(), size.p14_37.end(), metrics.begin() + 14);
    metrics[38] = 0;
    metrics[39] = size.p39;
    metrics[40] = size.p40;
    metrics[41] = size.p41;
    return metrics;
}

}  // namespace velmar::velmar_client
