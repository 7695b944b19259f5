// The configure dialog's side of the adapter: catalogue requests answered from the caches or
// asked of the service, the answers routed back as dialog replies, and the preview lane.
#include <fmt/format.h>

#include "dataview/dataview/model/distinct_values.hpp"
#include "base/overloaded.hpp"
#include "dataview/dataview_feed/feed_adapter.hpp"

namespace velmar::dataview_feed {

namespace {

// The result points into the cache, so it has to be used before the cache changes. Null means the
// type was never loaded; an empty list means it was loaded and has no fields.
const std::vector<dataview::FieldSpec>* cached_fields(
    const std::vector<std::pair<std::string, std::vector<dataview::FieldSpec>>>& cache, std::string_view type) {
    for (const auto& [data_type, fields] : cache)
        if (data_type == type) return &fields;
    return nullptr;
}

std::string type_names(const std::vector<velmar_dataview::DataTypeDto>& types) {
    std::string names;
    for (const auto& type : types) {
        if (!names.empty()) names += ", ";
        // The name falls back to the type text, and to empty text if both are unset.
        names += type.name.value_or(type.type.value_or(std::string()));
    }
    return names;
}

}  // namespace

std::vector<std::string> FeedAdapter::local_distinct_values(std::string_view field) const {
    // Without both the spec and the data of an answer there is nothing to search, so the result is
    // empty and no request is sent.
    if (!answer_spec_ || !answer_data_) return {};
    if (const auto* pivot = std::get_if<dataview::PivotAnswer>(&answer_data_->form))
        return dataview::distinct_values_in_pivot(*answer_spec_, *pivot, field);
    return dataview::tree_field_values(*answer_spec_, std::get<dataview::TreeAnswer>(answer_data_->form), field);
}

// An empty result means nothing new was queued, either because the fields are cached or because
// the same type is already being asked for. Callers can't tell which from the result alone.
std::optional<AdapterRequestId> FeedAdapter::request_fields(std::string_view data_type) {
    if (cached_fields(fields_cache_, data_type)) return std::nullopt;
    if (fields_request_ && fields_request_->data_type == data_type) return std::nullopt;
    const AdapterRequestId id = queue(DataCommand::Fields{std::string(data_type)});
    fields_request_ = FieldsRequest{std::string(data_type), id};  // an answer for another type turns stray
    return id;
}

AdapterRequestId FeedAdapter::request_types() { return queue(DataCommand::Types{}); }

AdapterRequestId FeedAdapter::request_roles(std::string data_type) {
    return queue(DataCommand::Roles{std::move(data_type)});
}

AdapterRequestId FeedAdapter::request_default_views(std::string data_type, std::string role) {
    return queue(DataCommand::DefaultSpecs{std::move(data_type), std::move(role)});
}

// Each form of request either gets a reply at once from data held here, or queues a command and
// remembers its id so that apply_event can match the answer later.
void FeedAdapter::handle_dialog_request(DialogRequest request) {
    std::visit(
        Overloaded{
            [this](DialogRequest::Begin&) {
                // A new dialog session forgets the requests of the last one, so their late answers
                // match no id and count as stray. types_request_ and fields_request_ are kept:
                // their answers still fill the caches, and with the two flags cleared they send no
                // reply.
                dialog_wants_types_ = false;
                dialog_wants_fields_ = false;
                properties_request_.reset();
                roles_request_.reset();
                default_views_request_.reset();
                values_request_.reset();
                // An engaged preview_spec_ marks a preview that may still be live at the service.
                // The cancel names it by key and goes straight to the outbox with id 0, so no
                // answer to it is tracked.
                if (preview_spec_) data_outbox_.push_back(DataCommand{DataCommand::Cancel{preview_key_}, 0});
                preview_spec_.reset();
                preview_pending_ = false;
                dialog_replies_.clear();
            },
            [this](DialogRequest::Types&) {
                // An empty cache counts as not loaded, so an empty catalogue is asked for again
                // next time.
                if (!types_cache_.empty()) {
                    reply(DialogReply::Types{types_cache_});
                    return;
                }
                dialog_wants_types_ = true;
                // A request already under way is shared; the flag set above is enough for its
                // answer to reach the dialog.
                if (!types_request_) types_request_ = request_types();
            },
            [this](DialogRequest::Properties& asked) {
                properties_request_ = queue(DataCommand::Properties{std::move(asked.data_type)});
            },
            [this](DialogRequest::Fields& asked) {
                if (const auto* fields = cached_fields(fields_cache_, asked.data_type)) {
                    reply(DialogReply::Fields{asked.data_type, *fields});
                    // A request for another type may still be pending. Clearing the flag stops its
                    // answer from reaching a dialog that has moved on to this type.
                    dialog_wants_fields_ = false;
                    return;
                }
                dialog_wants_fields_ = true;
                request_fields(asked.data_type);
            },
            [this](DialogRequest::Roles& asked) { roles_request_ = request_roles(std::move(asked.data_type)); },
            [this](DialogRequest::DefaultViews& asked) {
                // The role is copied into the request and moved into the record only afterwards,
                // because the reply needs it and is built from that record.
                const AdapterRequestId id = request_default_views(std::move(asked.data_type), asked.role);
                default_views_request_ = DefaultViewsRequest{std::move(asked.role), id, asked.silent};
            },
            [this](DialogRequest::PreviewData& asked) {
                // A newer preview under the same key replaces the older one at the service.
                preview_id_ = queue(DataCommand::Submit{preview_key_, asked.spec});
                // The spec is moved only after the submit command has taken its copy. It is kept
                // because each preview reply carries it.
                preview_spec_ = std::move(asked.spec);
                preview_pending_ = true;
            },
            [this](DialogRequest::LocalValues& asked) {
                std::vector<std::string> values = local_distinct_values(asked.field);
                reply(DialogReply::LocalValues{std::move(asked.field), std::move(values)});
            },
            [this](DialogRequest::Values& asked) {
                const AdapterRequestId id = queue(DataCommand::Values{std::move(asked.query), asked.field});
                // The field name is kept with the id because a failure event brings only a
                // message, and ValuesFailed has to name the field.
                values_request_ = ValuesRequest{std::move(asked.field), id};
            },
        },
        request.form);
}

// Cancels only while a preview spec is held, so calling it twice sends one cancel. Unlike Begin,
// it leaves other requests and queued replies alone.
void FeedAdapter::drop_preview() {
    if (preview_spec_) data_outbox_.push_back(DataCommand{DataCommand::Cancel{preview_key_}, 0});
    preview_spec_.reset();
    preview_pending_ = false;
}

// Expects preview_spec_ to be set, since each branch dereferences it. Rows leave the spec in
// place, while a failure moves it into the reply and clears it, so a later Begin or drop_preview
// sends no cancel for it.
bool FeedAdapter::apply_preview_reply(DataReply& answer) {
    preview_pending_ = false;
    if (auto* tree = std::get_if<DataReply::Tree>(&answer.form)) {
        // The spec stays: live updates of the same preview reach the dialog too.
        reply(DialogReply::PreviewRows{std::make_shared<const dataview::ViewData>(std::move(tree->answer)),
                                       *preview_spec_});
    } else if (auto* pivot = std::get_if<DataReply::Pivot>(&answer.form)) {
        reply(DialogReply::PreviewRows{std::make_shared<const dataview::ViewData>(std::move(pivot->answer)),
                                       *preview_spec_});
    } else {
        const auto& failed = std::get<DataReply::Failed>(answer.form);
        std::vector<std::string> parts = failed.errors;
        // Both lists are shown, errors first: "a" in one and "b", "c" in the other give "a; b; c".
        parts.insert(parts.end(), failed.error_messages.begin(), failed.error_messages.end());
        dataview::DataViewSpec spec = std::move(*preview_spec_);
        preview_spec_.reset();
        reply(DialogReply::PreviewFailed{fmt::format("{}", fmt::join(parts, "; ")), std::move(spec)});
    }
    return true;
}

// Ids held as bare optionals compare unequal when empty, so they need no separate check. The
// matching request is cleared before its reply is sent, and a failure that matches none is counted
// as stray.
bool FeedAdapter::apply_failed_event(AdapterRequestId id, const std::string& message) {
    // A failure names no kind: the pending requests are tried in a fixed order.
    if (properties_request_ == id) {
        properties_request_.reset();
        reply(DialogReply::Properties{std::unexpected(message)});
    } else if (roles_request_ == id) {
        roles_request_.reset();
        reply(DialogReply::Notice{"Load Defaults failed: " + message});
    } else if (default_views_request_ && default_views_request_->id == id) {
        default_views_request_.reset();
        reply(DialogReply::Notice{"Defaults failed: " + message});
    } else if (values_request_ && values_request_->id == id) {
        std::string field = std::move(values_request_->field);
        values_request_.reset();
        reply(DialogReply::ValuesFailed{std::move(field), message});
    } else if (fields_request_ && fields_request_->id == id) {
        fields_request_.reset();
        // exchange reads and clears the flag in one step, so the dialog hears of the failure only
        // if it was waiting. A fetch started for another reason fails without a notice.
        if (std::exchange(dialog_wants_fields_, false)) reply(DialogReply::Notice{"Field discovery failed: " + message});
    } else if (types_request_ == id) {
        types_request_.reset();
        if (std::exchange(dialog_wants_types_, false)) reply(DialogReply::Notice{"Type discovery failed: " + message});
        discovery_note_ = "discovery failed: " + message;
    } else {
        ++stray_count_;
        return false;
    }
    return true;
}

// Returns true only if the event answers a pending request. The id has to match as well as the
// kind, so the answer to a request that was since replaced is counted and dropped and never
// reaches the caches or the dialog.
bool FeedAdapter::apply_event(DataViewEvent event) {
    const AdapterRequestId id = event.id.value;
    const auto stray = [this] {
        ++stray_count_;
        return false;
    };
    return std::visit(
        Overloaded{
            [&](DataViewEvent::Types& types) {
                if (types_request_ != id) return stray();
                types_request_.reset();
                // The note has to be built before the next line moves the list away; the reply is
                // then copied from the cache.
                discovery_note_ = "discovery: " + type_names(types.types);
                types_cache_ = std::move(types.types);
                if (std::exchange(dialog_wants_types_, false)) reply(DialogReply::Types{types_cache_});
                return true;
            },
            [&](DataViewEvent::Fields& fields) {
                if (!fields_request_ || fields_request_->id != id) return stray();
                fields_request_.reset();
                if (std::exchange(dialog_wants_fields_, false))
                    reply(DialogReply::Fields{fields.data_type, fields.fields});
                // The old entry for this type goes first, so the cache holds one entry per type
                // and a lookup can't find outdated fields. The reply above copies the fields
                // because this step moves them.
                std::erase_if(fields_cache_, [&fields](const auto& entry) { return entry.first == fields.data_type; });
                fields_cache_.emplace_back(std::move(fields.data_type), std::move(fields.fields));
                return true;
            },
            [&](DataViewEvent::Properties& properties) {
                if (properties_request_ != id) return stray();
                properties_request_.reset();
                reply(DialogReply::Properties{std::move(properties.properties)});
                return true;
            },
            [&](DataViewEvent::Roles& roles) {
                if (roles_request_ != id) return stray();
                roles_request_.reset();
                reply(DialogReply::Roles{std::move(roles.roles)});
                return true;
            },
            [&](DataViewEvent::DefaultSpecs& defaults) {
                if (!default_views_request_ || default_views_request_->id != id) return stray();
                // Moved out before the reset because the reply still needs the role and the silent
                // flag of the request, which the event doesn't supply here.
                DefaultViewsRequest asked = std::move(*default_views_request_);
                default_views_request_.reset();
                reply(DialogReply::DefaultViews{std::move(asked.role), std::move(defaults.specs), asked.silent});
                return true;
            },
            [&](DataViewEvent::Values& values) {
                if (!values_request_ || values_request_->id != id) return stray();
                values_request_.reset();
                reply(DialogReply::Values{std::move(values.field), std::move(values.values)});
                return true;
            },
            [&](DataViewEvent::Failed& failed) { return apply_failed_event(id, failed.message); },
        },
        event.form);
}

}  // namespace velmar::dataview_feed
