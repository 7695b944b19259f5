// Header sorts, the configure dialog's Submit and a feed card's presentation.
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "dataview/dataview/model/labels.hpp"
#include "dataview/dataview/spec/equivalence.hpp"
#include "dataview/dataview_feed/feed_adapter.hpp"

namespace velmar::dataview_feed {

namespace {

using dataview::FieldSpec;
using dataview::SortOrder;
using Known = SortOrder::Known;

// A stored kNone counts as unsorted, exactly like a missing order. That matters because clear_sort
// writes kNone as an override, and a column cleared that way has to start again at ascending on
// its next click.
bool has_active_sort(const FieldSpec& field) {
    return field.sort_order && !field.sort_order->is(Known::kNone);
}

// What the next click makes of a column: unsorted -> ascending -> descending -> no sort.
std::optional<SortOrder> next_order(const FieldSpec* column) {
    // A null column means the clicked id has no column in the folded specification; it is treated
    // as unsorted.
    if (column == nullptr || !has_active_sort(*column)) return SortOrder(Known::kAscending);
    if (column->sort_order->is(Known::kAscending)) return SortOrder(Known::kDescending);
    return std::nullopt;
}

}  // namespace

void FeedAdapter::set_override(std::string column_id, SortOrder order, std::optional<std::int32_t> index) {
    sort_keys_.put(SortOverride{std::move(column_id), std::move(order), index});
}

// Two cases. If the document itself sorts the column, erasing the override would only bring that
// sort back, so a kNone override is stored to mask it. Otherwise the header sort is the only one
// there is, and erasing its entry is enough. The test therefore reads current_spec_ without the
// overrides folded in.
void FeedAdapter::clear_sort(std::string_view column_id) {
    if (current_spec_) {
        for (const FieldSpec& column : current_spec_->columns) {
            if (column.id == column_id && has_active_sort(column)) {
                set_override(std::string(column_id), SortOrder(Known::kNone), std::nullopt);
                return;
            }
        }
    }
    std::erase_if(sort_keys_.entries, [column_id](const SortOverride& entry) { return entry.id == column_id; });
}

std::optional<dataview::DataViewSpec> FeedAdapter::effective_spec() const {
    if (!current_spec_) return std::nullopt;
    return current_spec_->with_sort(sort_keys_.entries).spec;
}

std::vector<std::string> FeedAdapter::applied_sort_ids() const {
    if (!current_spec_) return {};
    return current_spec_->with_sort(sort_keys_.entries).matched;
}

// Without a followed feed there is nothing to carry over and the derived presentation is returned
// as it came.
Presentation FeedAdapter::carried_presentation(Presentation derived) const {
    if (following_) {
        const Presentation& before = following_->presentation;
        derived.show_changes = before.show_changes;
        derived.expand_to = before.expand_to;
        derived.extra = before.extra;
    }
    return derived;
}

// The label is looked up in the answered specification, whose headers are on screen, while the
// column's present order comes from the current one with the overrides folded in. Plain clicks on
// an unsorted column thus give ascending at index 1, then descending at index 1, then no sort.
void FeedAdapter::sort_by_header(std::string_view label, bool additive) {
    if (!answer_spec_) return;
    const auto clicked = dataview::column_id_by_label(*answer_spec_, label);
    if (!clicked || !current_spec_) return;
    const dataview::DataViewSpec folded = current_spec_->with_sort(sort_keys_.entries).spec;
    const auto& columns = folded.columns;
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&clicked](const FieldSpec& column) { return column.id == *clicked; });
    const std::optional<SortOrder> next = next_order(found == columns.end() ? nullptr : &*found);

    // The keys are copied from the folded specification before an override changes, so the loops
    // below can rewrite sort_keys_ while walking them.
    std::vector<dataview::SortKey> others = dataview::column_sort_keys(columns);
    std::erase_if(others, [&clicked](const dataview::SortKey& key) { return key.id == *clicked; });

    if (additive) {
        if (next && next->is(Known::kAscending)) {
            // The other sorts keep their order, renumbered from 1; the clicked column comes last.
            std::int64_t rank = 0;
            for (const dataview::SortKey& key : others) set_override(key.id, key.order, static_cast<std::int32_t>(++rank));
            // The sum is taken in 64 bits and capped before narrowing. With two other sorts, they
            // become 1 and 2 and the clicked column gets 3.
            const auto last = std::min<std::int64_t>(rank + 1, std::numeric_limits<std::int32_t>::max());
            set_override(*clicked, SortOrder(Known::kAscending), static_cast<std::int32_t>(last));
        } else if (next) {
            set_override(*clicked, *next, std::nullopt);  // the column keeps its place among the sorts
        } else {
            clear_sort(*clicked);
        }
    } else {
        // A plain click leaves at most the clicked column sorted. Other columns the document sorts
        // get a kNone override; those sorted by header alone lose their entry.
        for (const dataview::SortKey& key : others) clear_sort(key.id);
        if (next) {
            set_override(*clicked, *next, 1);
        } else {
            clear_sort(*clicked);
        }
    }

    if (!following_) {
        note_ = fmt::format("header sort: {} (override; dialog Submit folds it in)", label);
        submit();
        return;
    }
    // A feed card sends no request: the wanted sorts become part of its presentation. They must be
    // folded into `wanted` first, because set_presentation empties the overrides.
    if (following_->feed_spec && current_spec_) {
        const dataview::DataViewSpec wanted = current_spec_->with_sort(sort_keys_.entries).spec;
        set_presentation(carried_presentation(Presentation::derive(*following_->feed_spec, wanted)));
        note_ = fmt::format("header sort: {} (folded into the feed card's presentation)", label);
    }
}

void FeedAdapter::set_presentation(Presentation presentation) {
    if (!following_) return;
    Following& feed = *following_;
    feed.presentation = std::move(presentation);
    // A dialog specification still held would otherwise replace this newer presentation at the
    // next fire.
    feed.held_spec.reset();
    if (feed.feed_spec) {
        dataview::DataViewSpec effective = feed.presentation.apply(*feed.feed_spec);
        title_ = effective.name;
        if (answer_spec_) answer_spec_ = effective;  // the held data is rebuilt under it, without a request
        current_spec_ = std::move(effective);
    }
    sort_keys_.entries.clear();
    answer_sort_ids_.clear();
    ++generation_;
    publish_state();
}

void FeedAdapter::set_show_changes(bool show) {
    if (!following_) return;
    auto& stored = following_->presentation.show_changes;
    // An unset flag counts as false, so hiding marks that were never set changes nothing and
    // leaves the generation alone.
    if ((!stored && !show) || stored == show) return;
    stored = show;
    ++generation_;
    publish_state();
}

SubmitDecision FeedAdapter::apply_dialog_spec(dataview::DataViewSpec spec) {
    if (following_) {
        // A presentation is derived against the feed's own specification, which arrives with the
        // first fire. Until then the submitted one waits in held_spec, and a later Submit replaces
        // it.
        if (!following_->feed_spec) {
            following_->held_spec = std::move(spec);
            note_ = "submit: held \u2014 folds into the card when the feed's first event lands";
            publish_state();
            return SubmitDecision::kLocal;
        }
        set_presentation(carried_presentation(Presentation::derive(*following_->feed_spec, spec)));
        note_ = "submit: presentation \u2014 folded over the feed's spec, no round trip";
        return SubmitDecision::kLocal;
    }
    // A rebuild from the rows held serves any change but one of what is asked of the service.
    dataview::SpecMatch match = dataview::SpecMatch::kDifferent;
    // The comparison includes the header sorts and so has to run before they are cleared. If the
    // document is unsorted, a header click made a column descending and the dialog submits that
    // same order, the result is kSame, although current_spec_ itself does change. With no current
    // specification the match stays kDifferent and a request goes out.
    if (current_spec_) match = dataview::spec_equivalence(current_spec_->with_sort(sort_keys_.entries).spec, spec);
    const bool had_overrides = !sort_keys_.entries.empty();
    sort_keys_.entries.clear();
    current_spec_ = spec;
    ++generation_;
    switch (match) {
        case dataview::SpecMatch::kSame:
            note_ = had_overrides ? "submit: unchanged \u2014 the sort deviation folded into the document"
                                  : "submit: unchanged \u2014 nothing to do";
            // No overrides remain after a Submit, so the ids recorded for the answer on screen are
            // dropped too.
            answer_sort_ids_.clear();
            publish_state();
            return SubmitDecision::kUnchanged;
        case dataview::SpecMatch::kEquivalent:
            note_ = "submit: cosmetic \u2014 re-derived locally, no round trip";
            title_ = spec.name;
            if (answer_spec_) answer_spec_ = std::move(spec);
            answer_sort_ids_.clear();
            publish_state();
            return SubmitDecision::kLocal;
        case dataview::SpecMatch::kDifferent: break;
    }
    note_ = "submit: structural \u2014 resubmitted";
    submit();
    return SubmitDecision::kResubmitted;
}

}  // namespace velmar::dataview_feed
