/*
 * Plays a golden scene as a small state machine: a scene name picks a fixed script, and the run
 * goes from Boot through Settling, and for some scenes Running or Holding, to Done. golden_tick
 * judges from the samples whether the client is quiet and hands back the next step once it is,
 * while golden_require_running counts root frames in the phases measured in frames. Both change
 * the same GoldenRun, whose phase decides which of the two can move it on. Either way golden_dump
 * comes last, after which golden_path and golden_write_image turn the frame read back into a PNG.
 */
#include "app/velmar_client/golden/golden_run.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <fmt/format.h>

#include "base/decimal.hpp"
#include "base/unicode.hpp"

namespace velmar::velmar_client {
namespace {

using Kind = GoldenStep::Kind;

// The steps are played one at a time, each after the client has settled from the one before. The
// run starts only once the last step has settled too.
struct Script {
    std::vector<GoldenStep> steps;
    std::optional<std::pair<GoldenStep, std::uint32_t>> run;  // a step run for so many frames, then the dump
};

// Depends on the scene alone, so golden_advance and golden_require_running can each ask for the
// script again and find the same steps at the same indices.
Script script_of(GoldenScene scene) {
    const GoldenStep select{Kind::kSelectFirst}, browser{Kind::kOpenBrowser}, row{Kind::kSelectBrowserRow};
    switch (scene) {
        case GoldenScene::kRing: return {};
        case GoldenScene::kSpin: return {{}, std::pair{GoldenStep{Kind::kAutoRotate}, 90u}};
        case GoldenScene::kFlat: return {{select}, {}};
        case GoldenScene::kSegue: return {{}, std::pair{select, 12u}};
        case GoldenScene::kFlip: return {{select}, std::pair{GoldenStep{Kind::kFlipNext}, 1u}};
        case GoldenScene::kFlatReturn: return {{select, GoldenStep{Kind::kDeselect}}, {}};
        case GoldenScene::kBrowser: return {{browser}, {}};
        case GoldenScene::kBrowserRow: return {{browser, row}, {}};
        case GoldenScene::kHub: return {{GoldenStep{Kind::kDeck, 1}}, {}};
        case GoldenScene::kStudio: return {{GoldenStep{Kind::kDeck, 2}}, {}};
        case GoldenScene::kFlatPath: return {{select, GoldenStep{Kind::kShowPath}}, {}};
        case GoldenScene::kModal: return {{select, GoldenStep{Kind::kOpenSettings}}, {}};
        case GoldenScene::kRailTip: return {{GoldenStep{Kind::kHoverBadge}}, {}};
        case GoldenScene::kDialog: return {{GoldenStep{Kind::kGallery}}, {}};
        case GoldenScene::kBrowserWin: return {{browser, row}, {}};
        case GoldenScene::kFlatFocus: return {{select, GoldenStep{Kind::kLatchFirstPanel}}, {}};
        case GoldenScene::kPopOut: return {{GoldenStep{Kind::kPopOutFirst}}, {}};
        case GoldenScene::kDeckOff: return {{GoldenStep{Kind::kDeck, 1}, GoldenStep{Kind::kToggleDeck}}, {}};
        case GoldenScene::kBrowserDocked: return {{GoldenStep{Kind::kDockBrowser}}, {}};
        case GoldenScene::kCarry: return {{select, GoldenStep{Kind::kCarryPane}}, {}};
        case GoldenScene::kSave: return {{select, GoldenStep{Kind::kAdoptDividers}, GoldenStep{Kind::kSave}}, {}};
        // A save someone else overtook, answered: Enter on "Save As…" and a new name, or a click on
        // "Reload latest".
        case GoldenScene::kSaveAs:
            // Six steps need seven quiet spells: one before each step and one before the dump.
            return {{select, GoldenStep{Kind::kAdoptDividers}, GoldenStep{Kind::kSave}, GoldenStep{Kind::kDialogEnter},
                     GoldenStep{Kind::kDialogType, 0, std::string(kSaveAsName)}, GoldenStep{Kind::kDialogEnter}},
                    {}};
        case GoldenScene::kReloadLatest:
            return {{select, GoldenStep{Kind::kAdoptDividers}, GoldenStep{Kind::kSave},
                     GoldenStep{Kind::kDialogButton, 0, "Reload latest"}},
                    {}};
        case GoldenScene::kTeams: return {{GoldenStep{Kind::kOpenTeams}}, {}};
        case GoldenScene::kPaneMenu: return {{select, GoldenStep{Kind::kPaneMenu}}, {}};
    }
    // A value no case names gets the empty script, which dumps at the first settling as the ring
    // does.
    return {};
}

// Indexed by the number of the step's Kind, so the order must follow the enumerators. A name left
// out would not stop the build: the array would end in an empty name and those after the gap would
// shift.
constexpr std::array<std::string_view, 26> kStepNames = {
    "None",        "SelectFirst", "Deselect",        "AutoRotate",   "FlipNext",    "OpenBrowser",   "SelectBrowserRow",
    "Deck",        "ShowPath",    "LatchFirstPanel", "OpenSettings", "HoverBadge",  "Gallery",       "PopOutFirst",
    "Dump",        "Fail",        "ToggleDeck",      "DockBrowser",  "CarryPane",   "AdoptDividers", "Save",
    "DialogEnter", "DialogType",  "DialogButton",    "OpenTeams",    "PaneMenu"};

// Prints a dash both when no grid_step function was given and when it has no step to report.
std::string grid_text(const GoldenRun& run) {
    const std::optional<std::uint64_t> step = run.grid_step ? run.grid_step() : std::nullopt;
    return step ? fmt::format("grid step {}", *step) : std::string("grid step -");
}

// The name as written, with an underscore for its hyphen, or with the hyphen left out.
bool scene_names(std::string_view name, std::string_view text) {
    // For "browser-win" the accepted forms are "browser-win", "browser_win" and "browserwin". The
    // text must come in trimmed and in lower case, as parse_scene passes it.
    if (text == name) return true;
    std::string underscored(name), joined;
    std::replace(underscored.begin(), underscored.end(), '-', '_');
    for (char c : name)
        if (c != '-') joined.push_back(c);
    return text == underscored || text == joined;
}

// Done is set along with the request, so no later tick or frame asks for a second dump. The
// request flag stays up until the driver's readback clears it.
GoldenStep golden_dump(GoldenRun& run, std::ostream& lines) {
    run.phase = {GoldenPhase::Kind::kDone, 0};
    run.dump_requested = true;
    lines << fmt::format("[golden] {}: dumping at tick {}, {}\n", scene_name(run.scene), run.ticks, grid_text(run));
    return GoldenStep{Kind::kDump};
}

// Here step is the count of steps already played, and so the index of the next. For the flip
// scene, 0 returns SelectFirst and leaves Settling(1); the next settling passes 1, which is past
// the only step, so FlipNext starts the run.
GoldenStep golden_advance(GoldenRun& run, std::uint64_t step, std::ostream& lines) {
    // Each step has to earn a quiet spell of its own. With the old one kept, the next quiet tick
    // would count as settled before the step had shown any effect.
    run.quiet_ticks = 0;
    run.quiet_since.reset();
    const Script script = script_of(run.scene);
    const std::string_view name = scene_name(run.scene);
    if (step < script.steps.size()) {
        run.phase = {GoldenPhase::Kind::kSettling, step + 1};
        lines << fmt::format("[golden] {}: settled at tick {}, {}, act {} = {}\n", name, run.ticks, grid_text(run),
                             step + 1, step_text(script.steps[step]));
        return script.steps[step];
    }
    if (script.run) {
        // Frames are counted from zero after this step is handed out; golden_require_running does
        // the counting.
        run.phase = {GoldenPhase::Kind::kRunning, 0};
        lines << fmt::format("[golden] {}: settled at tick {}, {}, running {} for {} frame(s)\n", name, run.ticks,
                             grid_text(run), step_text(script.run->first), script.run->second);
        return script.run->first;
    }
    // A scene with a run has already returned, so the hold applies only to scenes that end on a
    // settled step.
    if (run.hold != 0 && run.phase.kind != GoldenPhase::Kind::kHolding) {
        run.phase = {GoldenPhase::Kind::kHolding, run.hold};
        lines << fmt::format("[golden] {}: settled at tick {}, {}, holding {} frame(s) before the dump\n", name,
                             run.ticks, grid_text(run), run.hold);
        return {};
    }
    return golden_dump(run, lines);
}

}  // namespace

std::string_view scene_name(GoldenScene scene) { return kGoldenSceneNames[static_cast<std::size_t>(scene)]; }

// The index of the matching name is cast straight to the scene, the reverse of scene_name, so the
// name table must keep the order of the enumerators.
std::optional<GoldenScene> parse_scene(std::string_view value) {
    const std::string text = unicode::ascii_lower(unicode::trim_ascii(value));
    for (std::size_t index = 0; index < kGoldenSceneNames.size(); ++index)
        if (scene_names(kGoldenSceneNames[index], text)) return static_cast<GoldenScene>(index);
    return std::nullopt;
}

std::string step_text(const GoldenStep& step) {
    const std::string_view name = kStepNames[static_cast<std::size_t>(step.kind)];
    // Steps with a payload show it: the hub scene logs Deck(1), and a text is quoted and escaped,
    // as in DialogButton("Reload latest").
    if (step.kind == Kind::kDeck) return fmt::format("{}({})", name, step.section);
    if (step.kind == Kind::kFail || step.kind == Kind::kDialogType || step.kind == Kind::kDialogButton)
        return fmt::format("{}({:?})", name, step.text);
    return std::string(name);
}

// The count means something else in each phase: steps played in Settling, frames gone by in
// Running, frames left in Holding.
std::string phase_text(const GoldenPhase& phase) {
    switch (phase.kind) {
        case GoldenPhase::Kind::kBoot: return "Boot";
        case GoldenPhase::Kind::kSettling: return fmt::format("Settling({})", phase.count);
        case GoldenPhase::Kind::kRunning: return fmt::format("Running({})", phase.count);
        case GoldenPhase::Kind::kHolding: return fmt::format("Holding({})", phase.count);
        case GoldenPhase::Kind::kDone: return "Done";
    }
    return {};
}

// Three outcomes: an empty optional when no golden run was asked for, the error value 2 for an
// unknown scene, and otherwise a run ready to tick.
std::expected<std::optional<GoldenRun>, int> golden_setup(const GoldenLookup& lookup, std::ostream& lines) {
    const std::optional<std::string> value = lookup("DASH_GOLDEN");
    if (!value) return std::optional<GoldenRun>{};
    const std::optional<GoldenScene> scene = parse_scene(*value);
    if (!scene) {
        lines << fmt::format(
            "[golden] DASH_GOLDEN={:?} is not a scene (ring | spin | flat | segue | flip | flat-return | browser | "
            "browser-row | hub | studio | flat-path | modal | rail-tip | dialog | browser-win | flat-focus)\n",
            *value);
        return std::unexpected(2);
    }
    GoldenRun run;
    run.scene = *scene;
    if (const auto folder = lookup("DASH_GOLDEN_DIR"); folder && !folder->empty()) run.folder = *folder;
    // A hold that does not parse as a decimal number is ignored without a message, and the run
    // keeps its default.
    if (const auto hold = lookup("DASH_GOLDEN_HOLD")) {
        if (const std::optional<std::uint32_t> parsed = parse_decimal<std::uint32_t>(*hold)) run.hold = *parsed;
    }
    return std::optional<GoldenRun>{std::move(run)};
}

GoldenStep golden_tick(GoldenRun& run, const SettleSample& sample, GoldenInstant now, std::ostream& lines) {
    // Set before any return, so the driver's check against next_wake spaces the ticks in every
    // phase.
    run.next_wake = now + run.frame_period;
    ++run.ticks;
    if (run.phase.kind == GoldenPhase::Kind::kDone) return {};
    // The allowance covers the whole run, not one step, and it also ends a run whose frames stop
    // coming in Running or Holding. Done is set first, so the failure is returned once.
    if (run.ticks > kTimeoutTicks) {
        run.phase = {GoldenPhase::Kind::kDone, 0};
        return GoldenStep{Kind::kFail, 0, "the run never settled (TIMEOUT_TICKS)"};
    }
    // The first tick has nothing to compare with and counts as unchanged.
    const bool changed = (run.previous_revision && *run.previous_revision != sample.revision) ||
                         (run.previous_activity && *run.previous_activity != sample.activity);
    run.previous_revision = sample.revision;
    run.previous_activity = sample.activity;
    const bool busy = sample.pending_work != 0 || sample.pending_window_work != 0 || sample.repaint_requested ||
                      sample.services_busy || sample.viewer_moving || sample.component_busy || changed;
    bool settled = false;
    if (busy) {
        run.quiet_ticks = 0;
        run.quiet_since.reset();
    } else {
        // The spell is timed from its first quiet tick, so three quiet ticks 0.1 s apart span 0.2
        // s.
        if (run.quiet_ticks == 0) run.quiet_since = now;
        ++run.quiet_ticks;
        const auto span = now - *run.quiet_since;
        const float seconds = span.count() < 0 ? 0.0f : std::chrono::duration<float>(span).count();
        // Both limits must hold: the tick count keeps a few slow ticks from passing on time alone,
        // and the seconds keep many quick ticks from passing on count.
        settled = run.quiet_ticks >= kQuietTicks && seconds >= run.settle_seconds;
    }
    if (run.ticks % 120 == 0)
        lines << fmt::format("[golden] {} tick {}: {}, quiet {} tick(s), revision {} activity {}, {} dashboard(s)\n",
                             scene_name(run.scene), run.ticks, phase_text(run.phase), run.quiet_ticks, sample.revision,
                             sample.activity, sample.dashboards);
    switch (run.phase.kind) {
        case GoldenPhase::Kind::kBoot:
            // A client still starting can look quiet, hence the minimum of 60 ticks and at least
            // one dashboard. Quiet ticks before the 60th do count, so the first step may come
            // right on it.
            if (run.ticks >= 60 && sample.dashboards != 0 && settled) return golden_advance(run, 0, lines);
            return {};
        case GoldenPhase::Kind::kSettling:
            if (settled) return golden_advance(run, run.phase.count, lines);
            return {};
        // Running and Holding move on with root frames in golden_require_running; ticks only bring
        // them nearer the timeout.
        default: return {};
    }
}

GoldenStep golden_require_running(GoldenRun& run, std::ostream& lines) {
    if (run.phase.kind == GoldenPhase::Kind::kRunning) {
        const Script script = script_of(run.scene);
        // Only the scenes with a run ever reach Running.
        const std::uint32_t frames = script.run ? script.run->second : 1;
        // For the segue's 12 frames, the first eleven calls return nothing and the twelfth dumps.
        if (++run.phase.count >= frames) return golden_dump(run, lines);
        return {};
    }
    if (run.phase.kind == GoldenPhase::Kind::kHolding) {
        // A hold of 3 goes to 2, then 1, and the third frame dumps; a hold of 1 dumps on the
        // first.
        if (run.phase.count >= 2) {
            --run.phase.count;
            return {};
        }
        return golden_dump(run, lines);
    }
    return {};
}

std::string golden_path(const GoldenRun& run, float scale) {
    return fmt::format("{}/{}@{:.2f}.png", run.folder, scene_name(run.scene), scale);
}

std::string golden_extent_line(const dashboard_gfx::RecordSummary& extent) {
    // A picture takes precedence when both flags are set.
    const char* drawn_from = extent.picture ? ", picture" : extent.glass ? ", GLASS" : "";
    return fmt::format("[golden]   extent DashboardId({}): {}x{} @ density {:.2f}{}{}", extent.panel_id, extent.width,
                       extent.height, extent.density, drawn_from, extent.retarget_pending ? ", retarget pending" : "");
}

std::expected<void, std::string> golden_write_image(const std::string& path, std::uint32_t width, std::uint32_t height,
                                                    std::size_t stride, bool blue_first,
                                                    std::span<const std::uint8_t> pixels) {
    // Must come before the size sum below, where a height of 0 would wrap around in the unsigned
    // subtraction.
    if (width == 0 || height == 0) return std::unexpected(std::string("an empty read-back"));
    const std::size_t row = std::size_t{width} * 4;
    if (stride < row) return std::unexpected(fmt::format("rows of {} bytes hold no {} pixels", stride, width));
    // The last row needs no padding after it: 2x3 pixels with a stride of 16 need 2 * 16 + 8 = 40
    // bytes, not 48.
    const std::size_t needed = (std::size_t{height} - 1) * stride + row;
    if (pixels.size() < needed)
        return std::unexpected(fmt::format("the read-back holds {} bytes of the {} a {}x{} picture needs", pixels.size(),
                                           needed, width, height));
    // The copy drops the row padding, so its stride is exactly width * 4, the value passed to the
    // encoder.
    std::vector<std::uint8_t> rgba(row * height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* source = pixels.data() + y * stride;
        std::uint8_t* out = rgba.data() + y * row;
        for (std::uint32_t x = 0; x < width; ++x, source += 4, out += 4) {
            out[0] = blue_first ? source[2] : source[0];
            out[1] = source[1];
            out[2] = blue_first ? source[0] : source[2];
            // The alpha read back is discarded, so the PNG is opaque throughout.
            out[3] = 255;
        }
    }
    if (!stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                        static_cast<int>(row)))
        return std::unexpected(std::string("the PNG encoder or the file system refused it"));
    return {};
}

}  // namespace velmar::velmar_client
