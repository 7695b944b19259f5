// The configure model's replies from the feed adapter and its chart preview lane.
#include <utility>

#include "dataview/configure_model/configure_model.hpp"
#include "base/overloaded.hpp"
#include "dataview/dataview/spec/equivalence.hpp"

namespace velmar::configure_model {

void ConfigureModel::on_reply(DialogReply reply) {
    // Replies that arrive after the dialog has closed are dropped.
    if (!open_) return;
    std::visit(Overloaded{
                   [&](DialogReply::Types& types) {
                       types_ = std::move(types.types);
                       // Set even when the list is empty, so an empty answer can be told from one
                       // that has not come yet.
                       types_arrived_ = true;
                       ++generation_;
                   },
                   [&](DialogReply::Properties& properties) {
                       properties_ = std::move(properties.properties);
                       ++generation_;
                   },
                   [&](DialogReply::Fields& fields) {
                       // The user may have chosen another type since the request went out.
                       if (fields.data_type != draft_.data.type) return;
                       fields_ = std::move(fields.fields);
                       ++generation_;
                   },
                   [&](DialogReply::Roles& roles) { apply_roles(std::move(roles.roles)); },
                   [&](DialogReply::DefaultViews& views) { apply_default_views(std::move(views)); },
                   [&](DialogReply::Notice& notice) {
                       notice_ = std::move(notice.text);
                       ++generation_;
                   },
                   [&](DialogReply::LocalValues&) { value_replies_.push_back(std::move(reply)); },
                   [&](DialogReply::Values&) { value_replies_.push_back(std::move(reply)); },
                   [&](DialogReply::ValuesFailed&) { value_replies_.push_back(std::move(reply)); },
                   [&](DialogReply::PreviewRows& rows) {
                       // Must run before the assignment below, which would otherwise overwrite the
                       // old rows directly.
                       drop_cached_rows();
                       // The cache copies the specification and rows before the next line moves
                       // them away; swapping the two would cache emptied values.
                       cached_rows_ = CachedRows{rows.spec, rows.data};
                       queue_preview(std::move(rows.spec), std::move(rows.data));
                   },
                   [&](DialogReply::PreviewFailed& failed) {
                       // The chart itself is not touched here, so a picture built earlier stays in
                       // place.
                       preview_status_ = PreviewStatus::kFailed;
                       preview_failure_ = std::move(failed.message);
                       ++generation_;
                   },
               },
               reply.form);
}

// No roles gives a notice, a single role is requested at once, and several fill the menu, from
// which pick_role continues with the same request. A role without an id is sent as an empty
// string.
void ConfigureModel::apply_roles(std::vector<velmar_dataview::RoleSpecDto> roles) {
    if (roles.empty()) {
        notice_ = std::string(kNoDefaultViews);
        ++generation_;
    } else if (roles.size() == 1) {
        queue_default_views(roles.front().id.value_or(""), false);
    } else {
        roles_menu_ = std::move(roles);
    }
}

void ConfigureModel::pick_role(std::string role_id) { queue_default_views(std::move(role_id), false); }

void ConfigureModel::queue_default_views(std::string role, bool silent) {
    // Remembers the type and revision at the time of asking, which apply_default_views compares
    // with the draft. Asked at revision 4, an answer that arrives at revision 5 is dropped. A
    // later request replaces the pair.
    defaults_asked_ = std::pair{draft_.data.type, draft_revision_};
    queue(DialogRequest::DefaultViews{draft_.data.type, std::move(role), silent});
}

void ConfigureModel::apply_default_views(DialogReply::DefaultViews reply) {
    // An answer for another type, or one that would overwrite what the user edited since asking, is dropped.
    const bool current = defaults_asked_ && defaults_asked_->first == draft_.data.type &&
                         defaults_asked_->second == draft_revision_;
    if (!current) return;
    // The check above only shows that the draft has not moved since asking; this one confirms that
    // the answer itself is for the draft's type.
    if (!reply.specs.empty() && reply.specs.front().data_spec.type != draft_.data.type) return;
    if (reply.specs.empty()) {
        // A silent request that finds nothing leaves both the notice and the draft as they were.
        if (!reply.silent) {
            notice_ = std::string(kNoDefaultViews);
            ++generation_;
        }
        return;
    }
    // Only the first specification is used, and it replaces the whole draft.
    draft_ = ConfigDraft::from_spec(reply.specs.front());
    if (!reply.silent) notice_ = "Defaults loaded (" + reply.role + ")";
    sync();
}

void ConfigureModel::request_preview() {
    DataViewSpec spec = draft_.to_spec();
    // Any match short of different lets the cached rows serve the new specification, so the chart
    // is rebuilt without another fetch. Only the fetching path below sets the waiting status.
    if (cached_rows_ && dataview::spec_equivalence(cached_rows_->spec, spec) != dataview::SpecMatch::kDifferent) {
        queue_preview(std::move(spec), cached_rows_->rows);
        return;
    }
    queue(DialogRequest::PreviewData{std::move(spec)});
    preview_status_ = PreviewStatus::kWaiting;
}

std::uint64_t ConfigureModel::queue_preview(DataViewSpec spec, dataview::SharedViewData rows) {
    // Raised before the request is made, so the newest request always carries the current serial.
    // Assigning the pending slot also discards a request that was not yet taken.
    ++preview_serial_;
    pending_preview_ = PreviewRequest{std::move(spec), std::move(rows), preview_serial_};
    return preview_serial_;
}

void ConfigureModel::cancel_preview() {
    // Clearing the slot stops only a request not yet taken. Raising the serial also covers a
    // running job: if 7 is under way, the serial becomes 8 and result 7 is retired as stale on
    // arrival.
    ++preview_serial_;
    pending_preview_.reset();
}

void ConfigureModel::on_preview_built(PreviewResult result) {
    if (result.serial != preview_serial_) {
        retired_.stale.push_back(std::move(result));
        return;
    }
    if (result.chart) {
        // The old chart is moved out before the assignment, so it is handed to retirement instead
        // of being destroyed here.
        if (preview_chart_) retired_.replaced.push_back(std::move(*preview_chart_));
        preview_chart_ = std::move(result.chart);
        preview_status_ = PreviewStatus::kShown;
        ++generation_;
    }
    // The build is retired whether or not it produced a chart; a failed job has none to retire.
    if (result.build) retired_.builds.push_back(std::move(result.build));
}

}  // namespace velmar::configure_model
