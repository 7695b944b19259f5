/*
 * Holds the state behind the configure dialog: a draft of the view, and a choice between the
 * card's own data and a followed feed. Opening records a baseline of both, edits change the draft
 * or the choice, and submitting, publishing or opening a feed hands back an Outcome and closes the
 * dialog. Most edits end in sync(), which advances the generation counter and asks for a chart
 * preview while the charts tab is showing. Work for the outside, such as loading properties or
 * values, is queued as requests rather than done here.
 */
#include "dataview/configure_model/configure_model.hpp"

#include <algorithm>
#include <cctype>

#include "base/overloaded.hpp"
#include "dataview/dataview/spec/equivalence.hpp"

namespace velmar::configure_model {

namespace {

// Empty text counts as blank, because all_of is true on an empty range. Taking unsigned char
// matters: std::isspace is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
bool blank(std::string_view text) {
    return std::ranges::all_of(text, [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

// Null for both ThisCard and FeedUnpicked, so callers that must tell those two apart test the
// variant itself. The pointer refers into the given choice and goes stale once that choice is
// assigned another alternative.
const FeedAddress* chosen_address(const SourceChoice& choice) { return std::get_if<FeedAddress>(&choice); }

ConfigureModel::ConfigureModel() : draft_(ConfigDraft::from_spec(DataViewSpec{})) {}

void ConfigureModel::set_follow_texts(std::string notice, std::string link) {
    follow_notice_ = std::move(notice);
    follow_link_ = std::move(link);
    ++generation_;
}

void ConfigureModel::open(const DataViewSpec& spec) {
    baseline_ = spec;
    draft_ = ConfigDraft::from_spec(spec);

    // The pending record is used up by this call, so opening again without a new one starts from
    // an empty record, which means the card's own data and no feed.
    SourceRecord record = std::exchange(pending_record_, std::nullopt).value_or(SourceRecord{});
    if (record.address) {
        choice_ = *record.address;
    } else if (record.unpicked & 1u) {
        choice_ = FeedUnpicked{};
    } else {
        choice_ = ThisCard{};
    }
    baseline_choice_ = choice_;
    feed_spec_ = std::move(record.feed_spec);
    feed_notice_ = std::move(record.feed_notice);
    expand_to_ = baseline_expand_to_ = record.expand_to;
    show_changes_ = record.show_changes;

    // A card that follows a feed and has no type of its own shows the feed's fields.
    if (const FeedAddress* address = chosen_address(choice_); address && baseline_.data_spec.type.empty()) {
        // Has to follow the assignments of baseline_choice_ and feed_spec_, since feed_spec_for
        // falls back on them when the catalogue has no specification. Only the draft takes the
        // feed's fields; baseline_ stays the card's own.
        if (std::optional<DataViewSpec> found = feed_spec_for(*address)) adopt_feed_spec(*found);
    }

    active_tab_ = Tab::kData;
    open_ = true;
    drop_cached_rows();
    cancel_preview();
    preview_status_ = PreviewStatus::kNone;
    roles_menu_.reset();
    value_replies_.clear();
    notice_.reset();
    properties_.reset();
    fields_.clear();
    invalid_.clear();
    defaults_asked_.reset();

    // Cleared before the new requests are queued, so leftovers from an earlier opening do not mix
    // with them.
    requests_.clear();
    queue(DialogRequest::Begin{});
    queue(DialogRequest::Types{});
    if (const std::string& type = draft_.data.type; !type.empty()) {
        queue(DialogRequest::Properties{type});
        queue(DialogRequest::Fields{type});
    }
    sync();
}

void ConfigureModel::close() {
    open_ = false;
    roles_menu_.reset();
    cancel_preview();
}

void ConfigureModel::sync() {
    ++generation_;
    if (open_ && active_tab_ == Tab::kCharts) request_preview();
}

void ConfigureModel::adopt_feed_spec(const DataViewSpec& feed_spec) {
    // A name already given survives the switch: a draft called "Sales" stays "Sales" when the
    // feed's view is "Orders", while a draft named with spaces becomes "Orders".
    const std::string name = blank(draft_.name) ? feed_spec.name : draft_.name;
    draft_ = ConfigDraft::from_spec(feed_spec).with_name(name);
}

SourceView ConfigureModel::source_view() const {
    SourceView view;
    if (const FeedAddress* address = chosen_address(choice_)) view.chosen = *address;
    if (std::holds_alternative<ThisCard>(choice_)) {
        if (const FeedAddress* previous = chosen_address(baseline_choice_)) view.previous = *previous;
    }
    const FeedAddress* chosen = chosen_address(choice_);
    const FeedAddress* previous = chosen_address(baseline_choice_);
    // The notice belongs to the feed the card had on opening, so it is hidden while another feed
    // is chosen and returns when that one is picked again.
    if (chosen && previous && *chosen == *previous) view.notice = feed_notice_;
    view.follows = !std::holds_alternative<ThisCard>(choice_);
    return view;
}

std::optional<DataViewSpec> ConfigureModel::feed_spec_for(const FeedAddress& address) const {
    // The catalogue's specification wins over the one kept with the card. An entry without a
    // specification falls through to the kept one, which applies to the baseline feed alone and
    // may itself be empty.
    if (const FeedCatalogueEntry* entry = catalogue_.find(address); entry && entry->spec) return entry->spec;
    if (const FeedAddress* previous = chosen_address(baseline_choice_); previous && *previous == address)
        return feed_spec_;
    return std::nullopt;
}

bool ConfigureModel::feeds_changed(FeedCatalogue catalogue) {
    // An equal catalogue leaves the generation as it was, so repeated deliveries of the same list
    // do not count as a change.
    if (catalogue == catalogue_) return false;
    catalogue_ = std::move(catalogue);
    ++generation_;
    return true;
}

void ConfigureModel::apply_data_action(DataTabAction action) {
    std::visit(Overloaded{
                   [&](DataTabAction::SetName& rename) {
                       user_edit();
                       draft_ = draft_.with_name(std::move(rename.name));
                   },
                   [&](DataTabAction::ChooseType& choose) {
                       user_edit();
                       // The view keeps its switches and whether it pivots; the fields are the old type's.
                       const bool pivot = draft_.pivot;
                       // The pivot switch has to be read before this point and written back after
                       // the draft is rebuilt, because from_spec replaces the whole draft.
                       DataViewSpec retyped = draft_.to_spec().retype(choose.data_type);
                       draft_ = ConfigDraft::from_spec(retyped);
                       draft_.pivot = pivot;
                       drop_cached_rows();
                       notice_.reset();
                       properties_.reset();
                       fields_.clear();
                       // The marks name properties of the old type; left in place, they would keep
                       // can_submit false with no field to correct.
                       invalid_.clear();
                       queue(DialogRequest::Properties{choose.data_type});
                       queue(DialogRequest::Fields{choose.data_type});
                       queue_default_views("Default", true);
                   },
                   [&](DataTabAction::SetIncludeLeaves& leaves) {
                       user_edit();
                       draft_.include_leaves = leaves.on;
                   },
                   [&](DataTabAction::SetShowTotals& totals) {
                       user_edit();
                       draft_.show_totals = totals.on;
                   },
                   [&](DataTabAction::LoadDefaults&) {
                       notice_.reset();
                       queue(DialogRequest::Roles{draft_.data.type});
                   },
                   [&](DataTabAction::SetProperty& property) {
                       user_edit();
                       std::erase(invalid_, property.name);
                       draft_ = draft_.with_data_spec(
                           draft_.data.with_property(property.name, std::move(property.value)));
                   },
                   [&](DataTabAction::MarkInvalid& mark) {
                       // Erasing before adding keeps a name in the list at most once, however
                       // often the same field is reported invalid.
                       std::erase(invalid_, mark.name);
                       if (mark.invalid) invalid_.push_back(mark.name);
                   },
               },
               action.form);
    // Loading defaults only queues a request and leaves the draft as it is, so there is nothing to
    // sync yet.
    if (!std::holds_alternative<DataTabAction::LoadDefaults>(action.form)) sync();
}

Outcome ConfigureModel::apply_source_action(const SourceAction& action) {
    Outcome outcome;
    std::visit(Overloaded{
                   [&](const SourceAction::SetMode& set) {
                       if (set.mode == SourceMode::kThisCard) {
                           choice_ = ThisCard{};
                       } else if (const FeedAddress* previous = chosen_address(baseline_choice_)) {
                           // Switching to the card's own data and back restores the feed held on
                           // opening, not one picked in between.
                           choice_ = *previous;
                       } else {
                           choice_ = FeedUnpicked{};
                       }
                       sync();
                   },
                   [&](const SourceAction::PickTopic& pick) {
                       user_edit();
                       // When the catalogue has no specification for the topic, the choice still
                       // moves to it but the draft and cached rows stay as they were.
                       if (const FeedCatalogueEntry* entry = catalogue_.find(pick.address); entry && entry->spec) {
                           adopt_feed_spec(*entry->spec);
                           drop_cached_rows();
                       }
                       choice_ = pick.address;
                       sync();
                   },
                   [&](const SourceAction::Publish&) {
                       outcome.form = Outcome::Publish{draft_.to_spec()};
                       close();
                   },
                   [&](const SourceAction::KeepOwnView&) {
                       choice_ = ThisCard{};
                       sync();
                   },
                   [&](const SourceAction::OpenFeed& open) {
                       outcome.form = Outcome::OpenFeed{open.address};
                       close();
                   },
               },
               action.form);
    return outcome;
}

Outcome ConfigureModel::open_followed_feed() {
    const FeedAddress* address = chosen_address(choice_);
    if (!address) return {};
    Outcome outcome{Outcome::OpenFeed{*address}};
    close();
    return outcome;
}

void ConfigureModel::set_draft(ConfigDraft draft) {
    user_edit();
    draft_ = std::move(draft);
    sync();
}

void ConfigureModel::set_expand_to(std::optional<std::uint64_t> value) {
    expand_to_ = value;
    sync();
}

void ConfigureModel::set_active_tab(Tab tab) {
    active_tab_ = tab;
    ++generation_;
    // Edits made on other tabs request no preview, so arriving at the charts tab has to ask for
    // one.
    if (open_ && tab == Tab::kCharts) request_preview();
}

void ConfigureModel::ask_values(std::string field, bool all) {
    if (all) {
        // This request carries the draft's current data specification with it; the local one needs
        // just the field.
        queue(DialogRequest::Values{std::move(field), draft_.data});
    } else {
        queue(DialogRequest::LocalValues{std::move(field)});
    }
}

std::optional<FeedFooterState> ConfigureModel::feed_footer_state() const {
    if (std::holds_alternative<FeedUnpicked>(choice_)) return std::nullopt;
    const FeedAddress* former = chosen_address(baseline_choice_);
    const FeedAddress* chosen = chosen_address(choice_);
    if (!chosen) {
        if (!former) return std::nullopt;
        // The card followed a feed on opening and now uses its own data, so the footer names the
        // feed being left.
        return FeedFooterState{FeedFooterState::Detach{catalogue_.channel_name(former->channel), former->topic}};
    }
    if (!former || *former != *chosen)
        return FeedFooterState{FeedFooterState::Adopt{catalogue_.channel_name(chosen->channel), chosen->topic}};
    const FeedCatalogueEntry* entry = catalogue_.find(*chosen);
    // Tested before the data check, so an ended feed reads as ended even if it has delivered data.
    if (entry && entry->ended) return FeedFooterState{FeedFooterState::Ended{}};
    // The card's kept feed specification stands for data the view already holds.
    if ((entry && entry->latest) || feed_spec_) return FeedFooterState{FeedFooterState::Following{}};
    return FeedFooterState{FeedFooterState::Awaiting{}};
}

bool ConfigureModel::can_submit() const {
    if (blank(draft_.name) || !invalid_.empty()) return false;
    if (std::holds_alternative<ThisCard>(choice_)) return true;
    const FeedAddress* address = chosen_address(choice_);
    if (!address) return false;  // "A feed" with none picked
    const FeedAddress* previous = chosen_address(baseline_choice_);
    // A notice blocks submitting only for the feed it came with; choosing a different feed or the
    // card's own data lifts this block.
    if (feed_notice_ && previous && *previous == *address) return false;
    // Presentation is derived against a feed specification, so one must be known, or the baseline
    // must have a type to stand in for it as submit() does.
    return feed_spec_for(*address).has_value() || !baseline_.data_spec.type.empty();
}

Outcome ConfigureModel::submit() {
    // A refused submit returns an empty outcome and leaves the dialog open with the draft intact.
    if (!can_submit()) return {};
    Outcome::Submit submitted{draft_.to_spec(), std::nullopt, std::nullopt};
    if (const FeedAddress* address = chosen_address(choice_)) {
        const DataViewSpec feed_spec = feed_spec_for(*address).value_or(baseline_);
        Presentation presentation = Presentation::derive(feed_spec, submitted.spec);
        // The derived value is discarded in favour of the dialog's own setting, so an unset
        // expand_to_ leaves none.
        presentation.expand_to.reset();
        if (expand_to_) presentation.expand_to = static_cast<std::uint32_t>(*expand_to_);
        // show_changes_ was recorded for the feed held on opening, so a newly chosen feed keeps
        // what derive produced.
        if (const FeedAddress* previous = chosen_address(baseline_choice_); previous && *previous == *address)
            presentation.show_changes = show_changes_ != 0;
        submitted.address = *address;
        submitted.presentation = std::move(presentation);
    }
    close();
    return Outcome{std::move(submitted)};
}

void ConfigureModel::revert() {
    user_edit();
    // Invalid marks refer to input that the baseline draft replaces, and keeping them would block
    // submitting.
    invalid_.clear();
    draft_ = ConfigDraft::from_spec(baseline_);
    choice_ = baseline_choice_;
    expand_to_ = baseline_expand_to_;
    sync();
}

void ConfigureModel::drop_cached_rows() {
    // The rows move to retired_ first, so that resetting the cache does not drop them along with
    // it.
    if (cached_rows_) retired_.rows.push_back(std::move(cached_rows_->rows));
    cached_rows_.reset();
}

}  // namespace velmar::configure_model
