// The machine's catalogue lookups: types and fields answered from caches once fetched and joined
// onto a call under way; properties, roles and default views asked afresh every time.
#include <utility>

#include "base/log.hpp"
#include "dataview/velmar_dataview/machine/machine.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"

namespace velmar::velmar_dataview {
namespace {
constexpr std::string_view kCatalogueLog = "velmar_dataview";
constexpr auto kCatalogueClass = session::RestPriority::kHigh;  // dialogs overtake queued evaluations

json::Value text_object(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    json::Object object;
    for (const auto& [key, text] : members) object.insert(std::string(key), json::Value(text));
    return json::Value(std::move(object));
}
}  // namespace

// Searches the jobs in jobs_ first, then those still in queue_, so a request can join a call at
// either stage. With `types` true the data type is ignored; otherwise it must match exactly. The
// pointer leads into one of those containers, so use it before anything adds to or removes from
// them. Null means nobody is asking this question yet.
Job* DataViewMachine::find_lookup(bool types, std::string_view data_type) {
    const auto matches = [&](Job& job) {
        if (types) return std::holds_alternative<Job::Types>(job.form);
        const auto* fields = std::get_if<Job::Fields>(&job.form);
        return fields != nullptr && fields->data_type == data_type;
    };
    for (auto& [local_id, job] : jobs_) {
        if (matches(job)) return &job;
    }
    for (QueuedJob& queued : queue_) {
        if (matches(queued.job)) return &queued.job;
    }
    return nullptr;
}

RequestId DataViewMachine::request_available_types() {
    const RequestId id = take_request_id();
    // The order matters: a cached answer needs no call, a lookup under way gains one more waiter,
    // and only then is a call submitted. If ids 7 and 8 are asked for before the answer lands, the
    // first submits the job, the second joins its waiters, and one call yields two events.
    if (types_cache_) {
        // A cached answer still travels as an event under the new id, so the caller handles it
        // just like a fetched one.
        events_.push_back({DataViewEvent::Types{*types_cache_}, id});
    } else if (Job* under_way = find_lookup(true, {})) {
        std::get<Job::Types>(under_way->form).waiters.push_back(id);
    } else {
        submit(Job{Job::Types{{id}}}, call(ToolKind::kAvailableTypes, {}, kCatalogueClass));
    }
    return id;
}

RequestId DataViewMachine::request_available_fields(std::string_view data_type) {
    const RequestId id = take_request_id();
    // Fields are kept per data type, so a hit for one type says nothing about another. The same
    // three steps as for the types follow, with the data type as part of the match.
    if (auto cached = fields_cache_.find(std::string(data_type)); cached != fields_cache_.end()) {
        events_.push_back({DataViewEvent::Fields{std::string(data_type), cached->second}, id});
    } else if (Job* under_way = find_lookup(false, data_type)) {
        std::get<Job::Fields>(under_way->form).waiters.push_back(id);
    } else {
        submit(Job{Job::Fields{{id}, std::string(data_type)}},
               call(ToolKind::kAvailableFields, fields_parameters(family_, data_type), kCatalogueClass));
    }
    return id;
}

RequestId DataViewMachine::request_available_properties(std::string_view data_type) {
    const RequestId id = take_request_id();
    // For this family no call is made: an empty list is queued at once under the id, so the caller
    // still gets exactly one event to wait for. Roles and default views do the same.
    if (family_ == ToolFamily::kSeam) {
        events_.push_back({DataViewEvent::Properties{std::string(data_type), {}}, id});
        return id;
    }
    json::Object body;
    body.insert("dataType", json::Value(data_type));
    body.insert("includeValues", json::Value(true));
    // The job carries a single id rather than a list of waiters, because these lookups are not
    // joined: two equal requests make two calls.
    submit(Job{Job::Properties{std::string(data_type), id}},
           call(ToolKind::kAvailableProperties, request_body_parameters(json::Value(std::move(body))),
                kCatalogueClass));
    return id;
}

RequestId DataViewMachine::request_available_roles(std::string_view data_type) {
    const RequestId id = take_request_id();
    if (family_ == ToolFamily::kSeam) {
        events_.push_back({DataViewEvent::Roles{std::string(data_type), {}}, id});
        return id;
    }
    submit(Job{Job::Roles{std::string(data_type), id}},
           call(ToolKind::kAvailableRoles, request_body_parameters(text_object({{"dataType", data_type}})),
                kCatalogueClass));
    return id;
}

RequestId DataViewMachine::request_default_specs(std::string_view data_type, std::string_view role) {
    const RequestId id = take_request_id();
    if (family_ == ToolFamily::kSeam) {
        events_.push_back({DataViewEvent::DefaultSpecs{std::string(data_type), std::string(role), {}}, id});
        return id;
    }
    submit(Job{Job::DefaultSpecs{std::string(data_type), std::string(role), id}},
           call(ToolKind::kDefaultDataViewSpecs,
                request_body_parameters(text_object({{"dataType", data_type}, {"roleId", role}})), kCatalogueClass));
    return id;
}

// Fetches the types before anyone asks. The result is true only when this call submitted the job,
// so false covers a family without warm-up, a repeated start, a filled cache and a lookup already
// under way.
bool DataViewMachine::start_warm_up() {
    if (family_ == ToolFamily::kSeam || warm_up_started_ || types_cache_) return false;
    // Set before the search below, so a start that finds a types lookup already running also uses
    // up the single attempt.
    warm_up_started_ = true;  // once a machine: a failed warm-up is not retried
    if (find_lookup(true, {}) != nullptr) return false;
    // The job starts with no waiters. A types request arriving meanwhile finds it through
    // find_lookup and adds its id, so it is answered by this same call.
    submit(Job{Job::Types{}}, call(ToolKind::kAvailableTypes, {}, kCatalogueClass));
    return true;
}

// Reads the answer text according to the form the job holds and queues the events. A text that
// cannot be read goes to fail and returns before any cache is touched, so a bad answer never
// replaces a good cached one.
void DataViewMachine::decode_catalogue(Job& job, std::string_view text) {
    if (auto* types = std::get_if<Job::Types>(&job.form)) {
        auto read = read_available_types(text);
        if (!read) return fail(job, read.error());
        // Only this family fills the cache here, and it does so before the events are queued.
        if (family_ == ToolFamily::kBrix) types_cache_ = *read;
        if (types->waiters.empty()) {
            log::info(kCatalogueLog, "[velmar-dataview] the catalogue warm-up landed: {} type(s)", read->size());
        }
        // Each waiter gets its own copy, so the list must not be moved out inside the loop. The
        // single-id forms further down have one receiver and can move.
        for (const RequestId waiter : types->waiters) events_.push_back({DataViewEvent::Types{*read}, waiter});
    } else if (auto* fields = std::get_if<Job::Fields>(&job.form)) {
        auto read = read_document<AvailableFieldsResponseDto>(text);
        if (!read) return fail(job, "availableFields: " + read.error().text());
        if (family_ == ToolFamily::kBrix) fields_cache_.insert_or_assign(fields->data_type, read->fields);
        for (const RequestId waiter : fields->waiters) {
            events_.push_back({DataViewEvent::Fields{fields->data_type, read->fields}, waiter});
        }
    } else if (auto* properties = std::get_if<Job::Properties>(&job.form)) {
        auto read = read_available_properties(text);
        if (!read) return fail(job, read.error());
        events_.push_back({DataViewEvent::Properties{std::move(properties->data_type), std::move(*read)},
                           properties->id});
    } else if (auto* roles = std::get_if<Job::Roles>(&job.form)) {
        auto read = read_available_roles(text);
        if (!read) return fail(job, read.error());
        events_.push_back({DataViewEvent::Roles{std::move(roles->data_type), std::move(*read)}, roles->id});
    } else if (auto* defaults = std::get_if<Job::DefaultSpecs>(&job.form)) {
        auto read = read_document<DefaultDataViewSpecsResponseDto>(text);
        if (!read) return fail(job, "defaultDataViewSpecs: " + read.error().text());
        events_.push_back({DataViewEvent::DefaultSpecs{std::move(defaults->data_type), std::move(defaults->role),
                                                       std::move(read->data_view_specs)},
                           defaults->id});
    }
}

}  // namespace velmar::velmar_dataview
