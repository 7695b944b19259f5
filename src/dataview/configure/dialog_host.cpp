/*
 * Carries data between the configure dialog and the adapter of the pane being edited. Opening
 * copies the adapter's spec, feed fields and source into the dialog, which then works on those
 * copies. While it is open, pump() passes requests one way and replies the other, and lends
 * preview jobs to the runner. Nothing from the form reaches the pane's spec until apply() receives
 * a Submit outcome; publishing and opening a feed are returned to the caller as a HostRequest.
 */
#include "dataview/configure/dialog_host.hpp"

#include <chrono>

#include "base/log.hpp"

namespace velmar::configure {

namespace {

constexpr std::string_view kLog = "dataview_pane";

// Hidden fields are left out, and a field without a name is listed under its id. No spec gives an
// empty list.
std::vector<std::string> column_names(const std::optional<dataview::DataViewSpec>& spec) {
    std::vector<std::string> names;
    if (!spec) return names;
    for (const dataview::FieldSpec& field : spec->columns)
        if (!field.hidden) names.push_back(field.name.value_or(field.id));
    return names;
}

}  // namespace

ui_dates::CivilDate utc_date_at(std::chrono::system_clock::time_point now) {
    // floor rounds towards the past, so instants before 1970 still land on their own day: 36 hours
    // before the epoch is day -2, where a truncating cast would give -1.
    const auto days = std::chrono::floor<std::chrono::days>(now);
    return ui_dates::CivilDate::from_day_number(days.time_since_epoch().count());
}

configure_model::SourceRecord source_record_of(const dataview_feed::FeedAdapter& adapter) {
    configure_model::SourceRecord record;
    if (const dataview::FeedAddress* address = adapter.followed_address()) record.address = *address;
    if (const auto* feed_spec = adapter.feed_spec()) record.feed_spec = *feed_spec;
    if (const dataview::Presentation* presentation = adapter.presentation()) {
        record.expand_to = presentation->expand_to;
        // An absent choice and an explicit false both become 0.
        record.show_changes = presentation->show_changes.value_or(false) ? 1 : 0;
    }
    // The notice is filled from the failed state alone; any other source state leaves it unset.
    if (const auto& source = adapter.published().source) {
        if (const auto* failed = std::get_if<dataview_feed::FeedFailed>(&source->state))
            record.feed_notice = "The feed could not be followed: " + failed->message;
    }
    return record;
}

DialogHost::DialogHost(FontSystem& fonts, std::shared_ptr<ui_shell::WorkerPool> pool, std::string label)
    : DialogHost(fonts, std::move(pool), std::move(label), utc_date_at(std::chrono::system_clock::now())) {}

DialogHost::DialogHost(FontSystem& fonts, std::shared_ptr<ui_shell::WorkerPool> pool, std::string label,
                       ui_dates::CivilDate today)
    : dialog_(fonts, today), label_(label), runner_(std::move(pool), std::move(label)) {
    dialog_.set_follow_texts(std::string(kFollowNotice), std::string(kFollowLink));
}

void DialogHost::open_on(const dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter) {
    open_on(pane, adapter, source_record_of(adapter));
}

void DialogHost::open_on(const dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter,
                         configure_model::SourceRecord source) {
    const std::optional<dataview::DataViewSpec> spec = adapter.effective_spec();
    dialog_.incoming_table_options = pane.table_options();
    dialog_.set_table_columns(column_names(spec));
    dialog_.set_source_record(std::move(source));
    std::vector<dataview::FieldSpec> feed_fields;
    // The adapter returns a pointer to an optional, so both levels are tested before the lists are
    // read. Row groupings go in ahead of columns.
    if (const auto* feed_spec = adapter.feed_spec(); feed_spec && *feed_spec) {
        for (const auto* list : {&(*feed_spec)->row_groupings, &(*feed_spec)->columns})
            feed_fields.insert(feed_fields.end(), list->begin(), list->end());
    }
    dialog_.set_feed_fields(std::move(feed_fields));
    dialog_.set_marked_ids(adapter.applied_sort_ids());
    // Opening comes last, once columns, source, feed fields and marked ids are in place. A pane
    // without a spec opens on a default one.
    dialog_.open(spec.value_or(dataview::DataViewSpec{}));
}

void DialogHost::pump(dataview_feed::FeedAdapter& adapter) {
    // A finished preview is collected before the open check, so the runner is emptied even when
    // the dialog has closed meanwhile.
    if (std::optional<configure_model::PreviewResult> built = runner_.take())
        dialog_.on_preview_built(std::move(*built));
    if (!dialog_.is_open()) {
        adapter.drop_preview();
        runner_.retire(dialog_.take_retired());
        return;
    }
    bool exchanged = false;
    // A reply can make the dialog ask again, so rounds repeat until one has neither requests nor
    // replies. Moving the elements out leaves the vectors' sizes unchanged, so the empty() tests
    // still count what was exchanged.
    for (;;) {
        std::vector<configure_model::DialogRequest> requests = dialog_.take_requests();
        for (configure_model::DialogRequest& request : requests) adapter.handle_dialog_request(std::move(request));
        std::vector<configure_model::DialogReply> replies = adapter.take_dialog_replies();
        for (configure_model::DialogReply& reply : replies) dialog_.on_reply(std::move(reply));
        if (requests.empty() && replies.empty()) break;
        exchanged = true;
    }
    if (std::optional<configure_model::PreviewRequest> job = dialog_.take_pending_preview()) {
        runner_.run(std::move(*job));
        exchanged = true;
    }
    // Retired objects are handed over on a quiet frame, one with no exchange and no new preview
    // job.
    if (!exchanged) runner_.retire(dialog_.take_retired());
}

HostRequest DialogHost::apply(ConfigureOutcome outcome, dataview_pane::DataViewPane& pane,
                              dataview_feed::FeedAdapter& adapter) {
    HostRequest request;
    if (auto* submit = std::get_if<Outcome::Submit>(&outcome.outcome.form)) {
        if (outcome.table_options) pane.set_table_options(*outcome.table_options);
        // following() is tested first because the followed address is dereferenced next. The same
        // address keeps the subscription and changes just the presentation and spec.
        if (submit->address && adapter.following() && *adapter.followed_address() == *submit->address &&
            submit->presentation) {
            // The dialog's presentation carries its expand-to and show-changes choices; the
            // adapter then folds the draft over the feed's spec, or holds it until the feed's
            // first event brings one, and notes which it did.
            adapter.set_presentation(std::move(*submit->presentation));
            adapter.apply_dialog_spec(std::move(submit->spec));
            log::info(kLog, "[dvhost] '{}': submit moved the presentation on feed {} \u00b7 {}", label_,
                      submit->address->channel, submit->address->topic);
        } else if (submit->address && submit->presentation) {
            // The address is copied here, since the log line below still reads it.
            adapter.open(*submit->address, std::move(*submit->presentation));
            log::info(kLog, "[dvhost] '{}': submit adopted feed {} \u00b7 {}", label_, submit->address->channel,
                      submit->address->topic);
        } else if (adapter.following()) {
            // The feed is left first, so the spec is applied to an adapter that no longer follows
            // one.
            adapter.leave_feed();
            adapter.apply_dialog_spec(std::move(submit->spec));
            log::info(kLog, "[dvhost] '{}': submit detached the card from its feed", label_);
        } else {
            const dataview_feed::SubmitDecision decision = adapter.apply_dialog_spec(std::move(submit->spec));
            log::info(kLog, "[dvhost] '{}': submit classified {}", label_,
                      decision == dataview_feed::SubmitDecision::kUnchanged ? "Unchanged"
                      : decision == dataview_feed::SubmitDecision::kLocal   ? "Cosmetic"
                                                                            : "Structural");
        }
    } else if (auto* publish = std::get_if<Outcome::Publish>(&outcome.outcome.form)) {
        request = {HostRequest::Kind::kPublish, std::move(publish->spec), std::nullopt};
    } else if (auto* open = std::get_if<Outcome::OpenFeed>(&outcome.outcome.form)) {
        request = {HostRequest::Kind::kOpenFeed, std::nullopt, std::move(open->address)};
    }
    return request;
}

}  // namespace velmar::configure
