/*
 * Turns saved personal JSON into a view state and view states back into shared JSON text. Reading
 * has two entries: read_personal for this client's own shape, and translate_foreign_personal,
 * which picks widths, scale and divider position out of another shape. For writing, PersonalTexts
 * keeps one cached text with the signature it was made for, plus a flag that a non-default state
 * was once seen. That flag decides whether a default state saves nothing or an explicit "{}".
 */
#include "dataview/dataview_pane/host/personal.hpp"

#include <cmath>
#include <limits>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "ui/docking/tree.hpp"

namespace velmar::dataview_pane {
namespace {

constexpr std::string_view kPersonalLog = "dataview_pane::dvtab";
constexpr char kKeyPartSeparator = '\x1f';

// Folded the way the tab pane folds its tabs' signatures into its own.
std::uint64_t mix(std::uint64_t seed, std::uint64_t value) {
    // The seed and the value enter differently, so folding the same numbers in another order gives
    // another result; callers must keep their order fixed.
    return docking::splitmix_mix(seed ^ (value + docking::kSignatureIncrement));
}

std::string optional_text(const std::optional<float>& scale) {
    return scale ? "Some(" + dataview::format_f32(*scale) + ")" : "None";
}

std::string optional_text(const std::optional<dataview::ViewMode>& mode) {
    if (!mode) return "None";
    switch (*mode) {
        case dataview::ViewMode::kTable: return "Some(Table)";
        case dataview::ViewMode::kSplit: return "Some(Split)";
        case dataview::ViewMode::kChart: return "Some(Chart)";
    }
    return "None";
}

// The spec's column for a foreign width key, under the name the tree table keys its widths by.
std::optional<std::string> width_home(const dataview::DataViewSpec* spec, std::string_view id) {
    // Without a specification no key finds a home, so every width is skipped.
    if (spec == nullptr) return std::nullopt;
    for (const dataview::FieldSpec& column : spec->columns)
        if (column.id == id) return column.name.value_or(column.id);
    return std::nullopt;
}

// Copies the usable widths into state.tree.widths and returns how many keys were accepted. One bad
// entry is passed over without losing the rest, and a value that is not an object gives 0.
std::size_t take_widths(const json::Value& widths, const dataview::DataViewSpec* spec,
                        dataview::DataViewViewState& state) {
    const json::Object* keys = widths.as_object();
    if (keys == nullptr) return 0;
    std::size_t taken = 0;
    for (const json::Member& member : *keys) {
        std::string_view id = member.key;
        // A key may carry a second part after the separator. "price" and "price" plus a bare
        // separator both mean column "price"; with "2" after the separator the key is skipped,
        // since widths here are held per column only.
        if (const std::size_t cut = id.find(kKeyPartSeparator); cut != std::string_view::npos) {
            const std::string_view delim = id.substr(cut + 1);
            if (!delim.empty()) {
                log::info(kPersonalLog, "[dvtab] foreign width for '{}' with delimIdx '{}' has no home here -- skipped",
                          id.substr(0, cut), delim);
                continue;
            }
            id = id.substr(0, cut);
        }
        const std::optional<std::string> home = width_home(spec, id);
        if (!home) {
            log::info(kPersonalLog, "[dvtab] foreign width for '{}', which the spec's columns do not name -- skipped", id);
            continue;
        }
        const std::optional<float> width = member.value.as_f32();
        if (!width) continue;
        state.tree.widths[*home] = *width;
        // Counts accepted keys, not distinct columns: two keys for the same column write the same
        // entry, the later one winning, and count as 2.
        ++taken;
    }
    return taken;
}

}  // namespace

std::optional<RestoredPersonal> read_personal(std::string_view text) {
    auto state = dataview::DataViewViewState::from_text(text);
    if (!state) {
        log::warn(kPersonalLog, "[dvtab] undecodable personal value ignored (kept inert): {}: {}", state.error().text(), text);
        return std::nullopt;
    }
    if (const std::optional<float> zoom = state->migrate_legacy_zoom())
        log::info(kPersonalLog, "[dvtab] legacy table.v1 zoom {} migrated onto the pane's scale", dataview::format_f32(*zoom));
    RestoredPersonal restored{std::move(*state), {}};
    // The state has been moved into the result by now, so the carry must be taken from
    // restored.state and not from the local.
    restored.carry = dataview::PersonalCarry::take(restored.state);
    return restored;
}

std::optional<dataview::DataViewViewState> translate_foreign_personal(std::string_view text,
                                                                      const dataview::DataViewSpec* spec,
                                                                      std::string_view instance_id) {
    auto value = json::parse(text);
    if (!value) {
        log::warn(kPersonalLog, "[dvtab] undecodable foreign personal value ignored: {}", value.error().text());
        return std::nullopt;
    }
    dataview::DataViewViewState state;
    std::size_t widths = 0;
    if (const json::Value* display = value->find("tableDisplayState")) {
        if (const json::Value* columns = display->find("columnWidths")) widths = take_widths(*columns, spec, state);
        // Only a non-empty array is worth a log line, because an empty one loses nothing.
        const json::Value* paths = display->find("expandedNodePaths");
        if (paths != nullptr && paths->as_array() != nullptr && !paths->as_array()->empty())
            log::info(kPersonalLog,
                      "[dvtab] foreign expandedNodePaths are not translated (the Java grammar has no faithful "
                      "mapping) -- dropped");
    }
    if (const json::Value* scale = value->find("scale")) {
        const std::optional<double> number = scale->as_f64();
        // A scale of 1.0 is left unset, so a value holding nothing else can still count as default
        // below. Zero, negative and NaN scales fail the first comparison and are ignored.
        if (number && *number > 0.0 && std::abs(*number - 1.0) > std::numeric_limits<double>::epsilon())
            state.scale = static_cast<float>(*number);
    }
    if (const json::Value* divider = value->find("tableChartDividerPosition")) {
        if (const std::optional<double> position = divider->as_f64()) {
            // One number becomes both mode and split: 1.0 or more gives the table alone, 0.0 or
            // less the chart alone, and 0.35 gives a split with fraction 0.35. The fraction is not
            // written at the two ends.
            if (*position >= 1.0) {
                state.mode = dataview::ViewMode::kTable;
            } else if (*position <= 0.0) {
                state.mode = dataview::ViewMode::kChart;
            } else {
                state.mode = dataview::ViewMode::kSplit;
                state.split_fraction = static_cast<float>(*position);
            }
        }
    }
    // Returning here also skips the log line, so "translated" is reported only when the caller
    // receives a state.
    if (state.is_default()) return std::nullopt;
    log::info(kPersonalLog, "[dvtab] '{}': foreign personal state translated once (widths {}, scale {}, mode {})",
              instance_id, widths, optional_text(state.scale), optional_text(state.mode));
    return state;
}

PersonalTexts::SharedText PersonalTexts::capture(std::uint64_t signature,
                                                 const std::function<dataview::DataViewViewState()>& state) {
    // After a rebuild the cache stands at this signature, so answer() speaks for the right state.
    // The result of rebuild is not returned directly because it is null for a default state, where
    // answer() may have to give "{}".
    if (!holds(signature)) rebuild(signature, state());
    return answer();
}

PersonalTexts::SharedText PersonalTexts::rebuild(std::uint64_t signature, const dataview::DataViewViewState& state) {
    SharedText text;
    // A default state leaves the text null, and that null is still cached under the signature, so
    // holds() is true and the state is not asked for again.
    if (!state.is_default()) {
        std::string written;
        state.to_text(written);
        text = std::make_shared<const std::string>(std::move(written));
    }
    land(signature, text);
    return text;
}

void PersonalTexts::land(std::uint64_t signature, SharedText text) {
    // Set here and not cleared by a later null text; this is what lets answer() tell "back at the
    // default" from "never changed".
    if (text) held_ = true;
    cache_ = Entry{signature, std::move(text)};
}

PersonalTexts::SharedText PersonalTexts::answer() const {
    if (cache_ && cache_->text) return cache_->text;
    // Back at the default after holding a state: "{}" overwrites what was saved before.
    static const SharedText kEmpty = std::make_shared<const std::string>("{}");
    // The same shared "{}" object is handed out each time, so pointer comparison also sees it as
    // unchanged.
    return held_ ? kEmpty : nullptr;
}

// Folds the cached signature, the configuration generation, the pane's signature and the held
// flag, in that order. A fixed number takes the first place while nothing is cached.
std::uint64_t PersonalTexts::signature(std::uint64_t config_generation, std::uint64_t pane_signature) const {
    std::uint64_t out = mix(0, cache_ ? cache_->signature : 0x5157'A7E0'0000'0001ull);
    out = mix(out, config_generation);
    out = mix(out, pane_signature);
    // The flag has to take part: note_restored can set it without touching the cache, and that
    // alone turns the answer from none into "{}".
    return mix(out, held_ ? 1 : 0);
}

}  // namespace velmar::dataview_pane
