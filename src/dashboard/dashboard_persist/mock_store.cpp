#include "dashboard/dashboard_persist/mock_store.hpp"

#include <fmt/format.h>

namespace velmar::dashboard_persist {
namespace {

using Kind = DashboardError::Kind;

bool newer_than_client(const DefinitionDoc& doc) { return doc.format > kCurrentFormat; }

}  // namespace

std::string_view kind_name(Kind kind) {
    switch (kind) {
        case Kind::kNameExists: return "NameExists";
        case Kind::kConflict: return "Conflict";
        case Kind::kNotFound: return "NotFound";
        case Kind::kPermissionDenied: return "PermissionDenied";
        case Kind::kFormatError: return "FormatError";
        case Kind::kUnsupportedLayout: return "UnsupportedLayout";
        case Kind::kUnavailable: return "Unavailable";
        case Kind::kUnsupported: return "Unsupported";
    }
    return "Unavailable";
}

std::string DashboardError::describe() const {
    if (kind == Kind::kNameExists) return fmt::format("NameExists {{ existing_id: {:?}, latest: {} }}", existing_id, latest);
    if (kind == Kind::kConflict) return fmt::format("Conflict {{ latest: {} }}", latest);
    return std::string(kind_name(kind));
}

std::string_view DashboardError::reason() const {
    switch (kind) {
        case Kind::kNameExists:
        case Kind::kConflict: return "The dashboard changed while the request was running.";
        case Kind::kNotFound: return "This dashboard or version could not be found.";
        case Kind::kPermissionDenied: return "You do not have permission to open this dashboard.";
        case Kind::kFormatError: return "This dashboard's saved format could not be read.";
        case Kind::kUnsupportedLayout: return "This client cannot display the saved layout.";
        case Kind::kUnavailable: return "The dashboard service is currently unavailable.";
        case Kind::kUnsupported: return "The dashboard service does not support this request.";
    }
    return "The dashboard service is currently unavailable.";
}

MockStore::MockStore(std::string principal) : principal_(std::move(principal)) {}

bool MockStore::may_read(const StoredDoc& doc) const {
    return owns(doc) || doc.visibility == Visibility::kOrganisation || granted_.contains(doc.id);
}

std::vector<DashboardDocId> MockStore::pad_to(std::size_t target) {
    return store_.pad_to(target, [&](const StoredDoc& source, const DashboardDocId& copy) {
        if (granted_.contains(source.id)) granted_.insert(copy);
        text_.forget(copy);
    });
}

StoreResult<StoredDoc*> MockStore::owned(std::string_view id) {
    StoredDoc* doc = store_.find(id);
    if (!doc) return std::unexpected(DashboardError::of(Kind::kNotFound));
    if (!owns(*doc)) return std::unexpected(DashboardError::of(Kind::kPermissionDenied));
    return doc;
}

void MockStore::pump(std::uint64_t now_ms) {
    now_ = now_ms;
    for (auto& entry : outbox_)
        if (entry.first > 0) --entry.first;
    while (!outbox_.empty() && outbox_.front().first == 0) {
        ready_.push_back(std::move(outbox_.front().second));
        outbox_.pop_front();
    }
}

JobId MockStore::list() {
    const JobId job = take_job();
    std::vector<DashboardSummary> rows;
    for (const StoredDoc& doc : store_.docs)
        if (may_read(doc)) rows.push_back(doc.summary(store_.users));
    queue(ListingReply{job, std::move(rows)});
    return job;
}

JobId MockStore::load(std::string_view id, VersionRef version) {
    const JobId job = take_job();
    const auto answer = [&](StoreResult<LoadedDashboard> result) {
        queue(LoadedReply{job, std::move(result)});
        return job;
    };
    const StoredDoc* doc = store_.find(id);
    if (!doc) return answer(std::unexpected(DashboardError::of(Kind::kNotFound)));
    if (!may_read(*doc)) return answer(std::unexpected(DashboardError::of(Kind::kPermissionDenied)));
    const std::uint32_t number = version.pinned.value_or(doc->latest());
    if (number == 0 || number > doc->latest()) return answer(std::unexpected(DashboardError::of(Kind::kNotFound)));
    const StoredVersion& stored = doc->versions[number - 1];
    if (newer_than_client(stored.doc)) return answer(std::unexpected(DashboardError::of(Kind::kFormatError)));
    return answer(LoadedDashboard{doc->summary(store_.users), stored.doc, stored.foreign_personal, number});
}

JobId MockStore::history(std::string_view id) {
    const JobId job = take_job();
    const auto answer = [&](StoreResult<std::vector<VersionInfo>> result) {
        queue(HistoryReply{job, std::move(result)});
        return job;
    };
    const StoredDoc* doc = store_.find(id);
    if (!doc) return answer(std::unexpected(DashboardError::of(Kind::kNotFound)));
    if (!may_read(*doc)) return answer(std::unexpected(DashboardError::of(Kind::kPermissionDenied)));
    std::vector<VersionInfo> versions;
    for (std::size_t at = 0; at < doc->versions.size(); ++at)
        versions.push_back({doc->versions[at].created_by, doc->versions[at].created, static_cast<std::uint32_t>(at + 1)});
    return answer(std::move(versions));
}

JobId MockStore::create(std::string_view name, std::string_view description, DefinitionDoc doc) {
    const JobId job = take_job();
    const auto answer = [&](StoreResult<DashboardSummary> result) {
        queue(CreatedReply{job, std::move(result)});
        return job;
    };
    if (newer_than_client(doc)) return answer(std::unexpected(DashboardError::of(Kind::kFormatError)));
    if (auto clash = store_.name_clash(principal_, name, std::nullopt))
        return answer(std::unexpected(DashboardError::name_exists(clash->first, clash->second)));
    StoredDoc created;
    created.id = store_.issue_id();
    created.owner = principal_;
    created.name = std::string(name);
    created.description = std::string(description);
    created.visibility = Visibility::kPrivate;
    created.created = now_;
    created.versions.push_back(StoredVersion{principal_, now_, std::move(doc), {}});
    text_.forget(created.id);
    store_.docs.push_back(std::move(created));
    const StoredDoc& stored = store_.docs.back();
    queue(ChangedReply{stored.id});
    return answer(stored.summary(store_.users));
}

JobId MockStore::save(std::string_view id, std::uint32_t base_version, DefinitionDoc doc) {
    const JobId job = take_job();
    const auto answer = [&](StoreResult<VersionInfo> result) {
        queue(SavedReply{job, std::move(result)});
        return job;
    };
    auto found = owned(id);
    if (!found) return answer(std::unexpected(found.error()));
    StoredDoc& stored = **found;
    if (newer_than_client(doc) || (!stored.versions.empty() && newer_than_client(stored.versions.back().doc)))
        return answer(std::unexpected(DashboardError::of(Kind::kFormatError)));
    if (base_version != stored.latest()) return answer(std::unexpected(DashboardError::conflict(stored.latest())));
    stored.versions.push_back(StoredVersion{principal_, now_, std::move(doc), {}});
    text_.forget(stored.id);
    queue(ChangedReply{stored.id});
    return answer(VersionInfo{principal_, now_, base_version + 1});
}

JobId MockStore::rename(std::string_view id, std::string_view name) {
    const JobId job = take_job();
    const auto answer = [&](StoreResult<void> result) {
        queue(MetaReply{job, std::move(result)});
        return job;
    };
    auto found = owned(id);
    if (!found) return answer(std::unexpected(found.error()));
    if (auto clash = store_.name_clash(principal_, name, id))
        return answer(std::unexpected(DashboardError::name_exists(clash->first, clash->second)));
    (*found)->name = std::string(name);
    text_.forget(id);
    queue(ChangedReply{(*found)->id});
    return answer({});
}

JobId MockStore::set_description(std::string_view id, std::string_view description) {
    const JobId job = take_job();
    auto found = owned(id);
    if (!found) {
        queue(MetaReply{job, std::unexpected(found.error())});
        return job;
    }
    (*found)->description = std::string(description);
    text_.forget(id);
    queue(ChangedReply{(*found)->id});
    queue(MetaReply{job, {}});
    return job;
}

JobId MockStore::set_visibility(std::string_view id, Visibility visibility) {
    const JobId job = take_job();
    auto found = owned(id);
    if (!found) {
        queue(MetaReply{job, std::unexpected(found.error())});
        return job;
    }
    (*found)->visibility = visibility;
    text_.forget(id);
    queue(ChangedReply{(*found)->id});
    queue(MetaReply{job, {}});
    return job;
}

JobId MockStore::delete_doc(std::string_view id) {
    const JobId job = take_job();
    auto found = owned(id);
    if (!found) {
        queue(MetaReply{job, std::unexpected(found.error())});
        return job;
    }
    DashboardDocId removed = (*found)->id;
    text_.forget(removed);
    store_.docs.erase(store_.docs.begin() + (*found - store_.docs.data()));
    queue(ChangedReply{std::move(removed)});
    queue(MetaReply{job, {}});
    return job;
}

}  // namespace velmar::dashboard_persist
