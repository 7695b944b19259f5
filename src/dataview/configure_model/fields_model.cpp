/*
 * Turns the field catalogue and a draft into the two lists of the Fields tab, and the user's
 * choices into a new draft. Catalogue and search text feed `rebuild_available`; a draft enters
 * through `load`, which shows it at once through `apply` or parks it in `fade_` until `animate`
 * has run the leaving sections out. So `sections_`, `summaries_` and `selected_` can lag behind
 * the draft last loaded, and catch up only if `animate` keeps being called. `apply_fields_outcome`
 * returns a changed copy, which shows here after another `load`.
 */
#include "dataview/configure_model/fields_model.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "dataview/velmar_dataview/mock/chips.hpp"

namespace velmar::configure_model {

namespace {


std::string_view trimmed(std::string_view text) { return unicode::trim_ascii(text); }

std::vector<FieldList> kinds_of(const std::vector<DraftSection>& sections) {
    std::vector<FieldList> kinds;
    for (const DraftSection& section : sections) kinds.push_back(section.list);
    return kinds;
}

// Keeps the order of `from`, so two results over the same sections compare equal with ==, as
// `load` needs.
std::vector<FieldList> missing(const std::vector<FieldList>& from, const std::vector<FieldList>& in) {
    std::vector<FieldList> out;
    for (FieldList kind : from)
        if (std::ranges::find(in, kind) == in.end()) out.push_back(kind);
    return out;
}

}  // namespace

std::vector<HeaderChip> header_chips(FieldList section, std::span<const dataview::FieldSummary> summaries) {
    static constexpr std::string_view kOne[] = {"filter", "limit", "hidden"};
    static constexpr std::string_view kMany[] = {"filters", "limits", "hidden"};
    // A header counts the pairs whose section is its own.
    std::vector<dataview::FieldSummary> own;
    for (const dataview::FieldSummary& summary : summaries)
        if (summary.section == static_cast<std::uint8_t>(section)) own.push_back(summary);
    std::vector<HeaderChip> chips;
    // `kind` is both the flag number and the index into the word tables: flag 0 counted once gives
    // "1 filter", three times "3 filters", and zero gives no chip.
    for (std::uint8_t kind = 0; kind < 3; ++kind) {
        const std::size_t count = velmar_dataview::count_fields_with_flag(own, kind);
        if (count > 0) chips.push_back({fmt::format("{} {}", count, count == 1 ? kOne[kind] : kMany[kind]), kind});
    }
    return chips;
}

std::optional<std::size_t> first_flagged_field(FieldList section, std::span<const dataview::FieldSummary> summaries,
                                               std::uint8_t flag) {
    const auto own = static_cast<std::uint8_t>(section);
    for (const auto& [place, index] : velmar_dataview::fields_with_flag(summaries, flag))
        if (place == own) return static_cast<std::size_t>(index);
    return std::nullopt;
}

std::string row_path(std::string_view parent, std::string_view id) {
    std::string path;
    path.reserve(parent.size() + 1 + id.size());
    path.append(parent).push_back(kPathSeparator);
    path.append(id);
    return path;
}

// The view points into the caller's text and lives no longer than it; a heading's path has no
// separator and comes back whole.
std::string_view field_id_of_path(std::string_view path) {
    const std::size_t last = path.rfind(kPathSeparator);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view path_head(std::string_view path) { return path.substr(0, path.find(kPathSeparator)); }

std::optional<FieldList> section_kind_of(std::string_view title) {
    for (const FieldList list : {FieldList::kRowGroupings, FieldList::kColumnGroupings, FieldList::kColumns,
                                 FieldList::kPivotColumns})
        if (dataview::section_title(list) == title) return list;
    return std::nullopt;
}

std::string_view feed_note(FieldList list) {
    return list == FieldList::kColumns ? "aggregation & filters set by the feed" : "set by the feed";
}

// `loaded_` turns true for an empty catalogue too, which keeps "nothing arrived yet" apart from
// "arrived with no fields".
void FieldsModel::set_fields(std::vector<dataview::FieldSpec> catalogue) {
    catalogue_ = std::move(catalogue);
    loaded_ = true;
    rebuild_available();
}

bool FieldsModel::set_search(std::string_view text) {
    const std::string_view query = trimmed(text);
    if (query == search_) return false;
    search_ = std::string(query);
    rebuild_available();
    return true;
}

void FieldsModel::rebuild_available() {
    available_.clear();
    const std::string needle = unicode::to_lower(search_);
    // Categories in the order of their first matching field; the rows of each follow its heading.
    std::vector<std::pair<std::string, std::vector<AvailableRow>>> groups;
    for (const dataview::FieldSpec& field : catalogue_) {
        const std::string category = field.category.value_or("Other");
        const std::string label(field.display_name());
        // Names and categories are any language's: both sides take the full lower-case mapping.
        const bool match = needle.empty() || unicode::to_lower(label).find(needle) != std::string::npos ||
                           unicode::to_lower(field.id).find(needle) != std::string::npos ||
                           unicode::to_lower(category).find(needle) != std::string::npos;
        if (!match) continue;
        // A group forms at its category's first match: px (Prices), qty (Size), bid (Prices) list
        // as Prices, px, bid, Size, qty. A category with no match gets no heading.
        auto group = std::ranges::find(groups, category, &std::pair<std::string, std::vector<AvailableRow>>::first);
        if (group == groups.end()) group = groups.insert(groups.end(), {category, {}});
        group->second.push_back({false, field.id, label});
    }
    for (auto& [category, rows] : groups) {
        available_.push_back({true, category, category});
        available_.insert(available_.end(), rows.begin(), rows.end());
    }
}

void FieldsModel::load(const dataview::ConfigDraft& draft) {
    std::optional<SectionTransition> old_out;
    // Only an unfinished fade-out is kept: its progress may carry over below, while its parked
    // draft gives way to the one now loaded.
    if (fade_.kind == SectionTransition::Kind::kFadingOut) old_out = std::move(fade_);
    fade_ = {};
    const std::vector<DraftSection> next = draft.sections(marked_);
    const std::vector<FieldList> current = kinds_of(sections_), wanted = kinds_of(next);
    const std::vector<FieldList> leaving = missing(current, wanted), arriving = missing(wanted, current);
    pivot_ = draft.pivot;
    if (!leaving.empty()) {
        // The old sections are still the shown ones during a fade-out, so another load that finds
        // the same leaving list continues from the progress reached instead of starting over; only
        // the parked draft is replaced.
        const float progress = old_out && old_out->lists == leaving ? old_out->progress : 0.0f;
        fade_ = {SectionTransition::Kind::kFadingOut, leaving, progress, draft};
        return;
    }
    // Read before `apply` replaces `sections_`: on the first load nothing is shown yet, and the
    // sections appear without a fade.
    const bool had_sections = !sections_.empty();
    apply(draft);
    if (had_sections && !arriving.empty()) {
        fade_ = {SectionTransition::Kind::kFadingIn, arriving, 0.0f, std::nullopt};
    } else if (old_out && missing(old_out->lists, wanted).empty()) {
        // The leaving sections are wanted again, so the fade turns round at the opacity reached: a
        // fade-out at 0.3 shows them at 0.7, and the fade-in starts at 0.7.
        fade_ = {SectionTransition::Kind::kFadingIn, old_out->lists, std::clamp(1.0f - old_out->progress, 0.0f, 1.0f),
                 std::nullopt};
    }
}

void FieldsModel::apply(const dataview::ConfigDraft& draft) {
    sections_ = draft.sections(marked_);
    summaries_ = draft.field_labels();
    // A selected field that the draft no longer holds is let go here, so `delete_selected` can
    // leave the selection alone.
    if (selected_ && !draft.find_entry(*selected_)) selected_.reset();
}

bool FieldsModel::animate(float dt, bool rows_moving) {
    if (fade_.kind == SectionTransition::Kind::kIdle) return false;
    // A held fade still returns true, so a caller that draws while this is true keeps calling
    // until the rows settle.
    if (fade_.kind == SectionTransition::Kind::kFadingIn && rows_moving) return true;
    // With a fade of 0.18 s, a 0.09 s frame adds 0.5; the cap lets one long frame end the fade at
    // exactly 1.
    fade_.progress = std::min(fade_.progress + dt / kSectionFade, 1.0f);
    if (fade_.progress < 1.0f) return true;
    if (fade_.kind == SectionTransition::Kind::kFadingOut && fade_.pending) {
        // Moved out first, because resetting `fade_` destroys the parked draft that `apply` reads.
        const dataview::ConfigDraft pending = std::move(*fade_.pending);
        fade_ = {};
        apply(pending);
    } else {
        fade_ = {};
    }
    return true;
}

float FieldsModel::section_alpha(FieldList list) const {
    if (fade_.kind == SectionTransition::Kind::kIdle || std::ranges::find(fade_.lists, list) == fade_.lists.end())
        return 1.0f;
    return fade_.kind == SectionTransition::Kind::kFadingIn ? fade_.progress : 1.0f - fade_.progress;
}

std::optional<dataview::FieldSpec> FieldsModel::catalogue_field(std::string_view id) const {
    const auto found = std::ranges::find(catalogue_, id, &dataview::FieldSpec::id);
    if (found == catalogue_.end()) return std::nullopt;
    return *found;
}

std::optional<std::string> FieldsModel::select_entry(FieldList list, std::size_t index) {
    const auto section = std::ranges::find(sections_, list, &DraftSection::list);
    if (section == sections_.end() || index >= section->entries.size()) return std::nullopt;
    selected_ = section->entries[index].id;
    return selected_;
}

FieldsOutcome FieldsModel::delete_selected() const {
    if (feed_mode() || !selected_) return {};
    return {FieldsOutcome::Remove{*selected_}};
}

dataview::ConfigDraft apply_fields_outcome(const dataview::ConfigDraft& draft, const FieldsOutcome& outcome,
                                           const FieldsModel& model) {
    if (const auto* place = std::get_if<FieldsOutcome::Place>(&outcome.form))
        return draft.place_field(place->id, model.catalogue_field(place->id), place->list, place->index);
    if (const auto* add = std::get_if<FieldsOutcome::Add>(&outcome.form)) {
        // A field held in any section, not just the columns, makes the add a no-op, as does an id
        // the catalogue lacks.
        if (draft.find_entry(add->id)) return draft;
        if (std::optional<dataview::FieldSpec> field = model.catalogue_field(add->id))
            return draft.add_entry(FieldList::kColumns, std::move(*field));
        return draft;
    }
    if (const auto* remove = std::get_if<FieldsOutcome::Remove>(&outcome.form)) {
        // The outcome names the field by id, so its place is looked up in this draft; an id
        // already gone changes nothing.
        if (const auto place = draft.find_entry(remove->id)) return draft.remove_entry(place->list, place->index);
        return draft;
    }
    if (const auto* pivot = std::get_if<FieldsOutcome::SetPivot>(&outcome.form)) {
        dataview::ConfigDraft out = draft;
        // Only the flag changes; which sections show is worked out from it at the next `load`.
        out.pivot = pivot->pivot;
        return out;
    }
    return draft;
}

}  // namespace velmar::configure_model
