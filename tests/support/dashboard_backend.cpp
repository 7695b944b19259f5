/*
 * Answers the dashboard REST routes from an in-memory store, so that what a client writes shows up
 * in what it reads next. A request goes first to the override hook, then under lock_ to
 * serve_locked, which takes the first route that matches. Creating a dashboard takes two requests:
 * the POST stores it without versions and parks its layout in pending_layouts_, and
 * /latest-version moves that layout in as version 1. Later versions are appended by /save-version,
 * which accepts them only on top of the current one. The setters and getters share lock_ with the
 * routes, so a test can use them while requests are served.
 */
#include "tests/support/dashboard_backend.hpp"

#include <charconv>
#include <string_view>

#include "base/json/value.hpp"

namespace velmar::test_support {
namespace {

// Fixed rather than read from a clock, so answers are the same in every run. Offsets are added to
// it: an asset with two layouts has a lastModified of this plus 2.
constexpr std::int64_t kCreatedAt = 1'700'000'000'000;

// The whole text after the prefix must be one decimal number. With the prefix "/api/asset/",
// "/api/asset/42" gives 42, while "/api/asset/42/x" gives none because parsing stops at the slash.
// An empty rest and a number too large for 64 bits give none as well.
std::optional<std::int64_t> number_after(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    text.remove_prefix(prefix.size());
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A missing member and one that is not a string both read as empty text, so callers cannot tell
// them apart here.
std::string text_of(const json::Value& body, std::string_view key) {
    const json::Value* value = body.find(key);
    return value && value->is_string() ? std::string(*value->as_string()) : std::string();
}

// The layout inside a {"payloadType":"DASHBOARD","layout":...} member of a request body.
std::string layout_of(const json::Value& body) {
    // Without a layout the result is the JSON literal null, which still leaves a well-formed
    // document when it is spliced into a payload answer.
    const json::Value* layout = body.pointer("/payload/layout");
    return layout ? json::write(*layout) : "null";
}

}  // namespace

void DashboardBackend::set_me(std::string body) {
    std::lock_guard hold(lock_);
    me_ = std::move(body);
}

void DashboardBackend::set_roles(std::string body) {
    std::lock_guard hold(lock_);
    roles_ = std::move(body);
}

void DashboardBackend::add_dashboard(StoredDashboard dashboard) {
    std::lock_guard hold(lock_);
    // Keeps next_id_ above every id stored so far, so that a later POST cannot collide: adding id
    // 42 leaves it at 100, adding 150 moves it to 151.
    next_id_ = std::max(next_id_, dashboard.id + 1);
    // An id that is already stored is replaced whole, layouts included. The id is a plain integer,
    // so it stays readable as the key after the struct is moved from.
    dashboards_.insert_or_assign(dashboard.id, std::move(dashboard));
}

// The id need not belong to a stored dashboard, and granting twice is the same as granting once,
// since the grants are a set.
void DashboardBackend::grant_public(std::int64_t dashboard) {
    std::lock_guard hold(lock_);
    public_.insert(dashboard);
}

void DashboardBackend::grant_me(std::int64_t dashboard) {
    std::lock_guard hold(lock_);
    mine_.insert(dashboard);
}

void DashboardBackend::set_override(Override hook) {
    std::lock_guard hold(lock_);
    override_ = std::move(hook);
}

std::optional<StoredDashboard> DashboardBackend::dashboard(std::int64_t id) const {
    std::lock_guard hold(lock_);
    auto found = dashboards_.find(id);
    if (found == dashboards_.end()) return std::nullopt;
    // A copy, so the caller can look at it after the lock is released while requests go on
    // changing the original.
    return found->second;
}

std::set<std::int64_t> DashboardBackend::public_grants() const {
    std::lock_guard hold(lock_);
    return public_;
}

// Called with lock_ held, since the reference points into dashboards_. Version numbers start at 1
// while the version id and createdAt use the index from 0: dashboard 42 with two layouts lists
// version 1 as id 42000 with payload uri-42-1, and version 2 as id 42001 with uri-42-2. The
// payload route takes those strings apart again, so the two must change together.
std::string DashboardBackend::asset_json(const StoredDashboard& dashboard) const {
    json::Array versions;
    for (std::size_t index = 0; index < dashboard.layouts.size(); ++index)
        versions.push_back(json::Object{{"version", index + 1},
                                        {"id", dashboard.id * 1000 + static_cast<std::int64_t>(index)},
                                        {"createdBy", dashboard.owner},
                                        {"createdAt", kCreatedAt + static_cast<std::int64_t>(index)},
                                        {"payload", "uri-" + std::to_string(dashboard.id) + "-" + std::to_string(index + 1)}});
    return json::write(json::Object{{"id", dashboard.id},
                                    {"type", "DASHBOARD"},
                                    {"name", dashboard.name},
                                    {"description", dashboard.description},
                                    {"createdBy", dashboard.owner},
                                    {"createdAt", kCreatedAt},
                                    {"lastModified", kCreatedAt + static_cast<std::int64_t>(dashboard.layouts.size())},
                                    {"versions", std::move(versions)}});
}

std::string DashboardBackend::grants_json(const std::set<std::int64_t>& ids) {
    json::Array grants;
    // The id is written as text, the same form in which the role PATCH reads resourceId. The set
    // makes the grants come out in ascending order of id.
    for (std::int64_t id : ids)
        grants.push_back(json::Object{{"grantType", "READ"}, {"resourceType", "ASSET_DASHBOARD"}, {"resourceId", std::to_string(id)}});
    return json::write(json::Value(std::move(grants)));
}

HttpAnswer DashboardBackend::serve(const HttpSeen& seen) {
    Override hook;
    {
        std::lock_guard hold(lock_);
        // Copied out so that the hook runs without the lock. A hook may then call back into this
        // object, for example dashboard(), which would deadlock on the non-recursive mutex if it
        // were still held.
        hook = override_;
    }
    if (hook)
        if (auto answer = hook(seen)) return std::move(*answer);
    std::lock_guard hold(lock_);
    return serve_locked(seen);
}

// The caller holds lock_, so nothing here may call the public methods, which would lock it again.
// A known target with a method its branch does not take falls through: a GET of the public role
// itself ends at the final 404.
HttpAnswer DashboardBackend::serve_locked(const HttpSeen& seen) {
    const std::string_view target = seen.target;
    const std::string& method = seen.method;
    if (target == "/api/auth/user/id/0") return {.body = me_};
    if (target == "/api/auth/role" && method == "GET") return {.body = roles_};
    if (target == "/api/auth/user/id/0/grant") return {.body = grants_json(mine_)};
    if (target == "/api/auth/role/" + std::to_string(kPublicRole) + "/grant") return {.body = grants_json(public_)};
    if (target == "/api/auth/role/" + std::to_string(kPublicRole) && method == "PATCH") {
        auto body = json::parse(seen.body);
        // A body that does not parse leaves both pointers null and so gets the same 400 as a patch
        // without these members. The first operation and its first grant are what is read.
        const json::Value* op = body ? body->pointer("/0/op") : nullptr;
        const json::Value* id = body ? body->pointer("/0/value/0/resourceId") : nullptr;
        if (!op || !id || !id->is_string()) return {.status = 400, .body = "bad patch"};
        const std::int64_t asset = std::stoll(std::string(*id->as_string()));
        // An op other than "add" takes the grant away. Repeating either one changes nothing
        // further.
        if (*op->as_string() == "add") public_.insert(asset);
        else public_.erase(asset);
        return {.body = "{}"};
    }
    if (target == "/api/asset?filter=DASHBOARD") {
        std::string out = "[";
        for (const auto& [id, dashboard] : dashboards_) {
            // The text starts as "[", so a size above 1 means an element is already there and
            // needs a comma after it. An empty store gives "[]".
            if (out.size() > 1) out += ",";
            out += asset_json(dashboard);
        }
        return {.body = out + "]"};
    }
    if (target.starts_with("/api/asset-payload?payloadURI=uri-")) {
        std::string_view rest = target.substr(std::string_view("/api/asset-payload?payloadURI=uri-").size());
        // For "uri-42-2" the rest is "42-2", split at the first dash into id 42 and version 2.
        // Without a dash there is no version, which ends in the 404 below.
        const std::size_t dash = rest.find("-");
        const auto id = number_after(rest.substr(0, dash), "");
        const auto version = dash == std::string_view::npos ? std::nullopt : number_after(rest.substr(dash + 1), "");
        auto found = id ? dashboards_.find(*id) : dashboards_.end();
        // Checked from left to right, so the layouts are looked at only once a dashboard is found.
        // Versions count from 1: with two layouts, 1 and 2 are answered, while 0 and 3 get the
        // 404.
        if (found == dashboards_.end() || !version || *version < 1 ||
            *version > static_cast<std::int64_t>(found->second.layouts.size()))
            return {.status = 404, .body = "no such payload"};
        // The stored layout is already JSON text, so it goes in as it is, without quoting.
        return {.body = R"({"payloadType":"DASHBOARD","layout":)" + found->second.layouts[*version - 1] + "}"};
    }
    if (target == "/api/asset" && method == "POST") {
        auto body = json::parse(seen.body);
        if (!body) return {.status = 400, .body = "bad body"};
        const std::string name = text_of(*body, "name");
        // Names are unique per owner: a dashboard of the same name that belongs to somebody else
        // does not stand in the way.
        for (const auto& [id, dashboard] : dashboards_)
            if (dashboard.owner == kMe && dashboard.name == name)
                return {.status = 400, .body = "you already have a dashboard named " + name};
        const std::int64_t id = next_id_++;
        // Created without a committed version: the client commits version 1 next.
        dashboards_.emplace(id, StoredDashboard{id, name, text_of(*body, "description"), kMe, {}});
        // Kept apart from the layouts until the commit, so asking for the payload of version 1
        // before then gets a 404.
        pending_layouts_[id] = layout_of(*body);
        return {.status = 201, .body = R"({"asset":{"id":)" + std::to_string(id) + "}}"};
    }
    for (const auto& [suffix, action] : {std::pair{std::string_view("/latest-version"), 1}, {"/save-version", 2}}) {
        if (!target.starts_with("/api/asset/") || !target.ends_with(suffix) || method != "POST") continue;
        // Dropping the suffix turns "/api/asset/100/latest-version" into "/api/asset/100", from
        // which the id is read.
        const auto id = number_after(target.substr(0, target.size() - suffix.size()), "/api/asset/");
        auto found = id ? dashboards_.find(*id) : dashboards_.end();
        if (found == dashboards_.end()) return {.status = 404, .body = "no such asset"};
        StoredDashboard& dashboard = found->second;
        if (action == 1) {
            auto layout = pending_layouts_.find(*id);
            // The first commit works once: it uses up the pending layout, so a repeat gets 409. So
            // does a dashboard put in by add_dashboard, which never had a pending one.
            if (layout == pending_layouts_.end() || !dashboard.layouts.empty()) return {.status = 409, .body = "already committed"};
            dashboard.layouts.push_back(layout->second);
            pending_layouts_.erase(layout);
            return {.body = "{}"};
        }
        auto body = json::parse(seen.body);
        const json::Value* base = body ? body->find("baseVersion") : nullptr;
        // The base must be the latest version, whose number is the count of layouts. With two
        // versions stored, a baseVersion of 2 is accepted and makes version 3, while 1 means
        // somebody saved in between and gets 409.
        if (!base || base->as_i64() != static_cast<std::int64_t>(dashboard.layouts.size()))
            return {.status = 409, .body = "stale base version"};
        dashboard.layouts.push_back(layout_of(*body));
        // Counted after the append, so this is the new version's number, and the createdAt built
        // from it equals the lastModified that asset_json reports from now on.
        const auto number = static_cast<std::int64_t>(dashboard.layouts.size());
        return {.body = json::write(json::Object{{"version", json::Object{{"version", number}, {"createdAt", kCreatedAt + number}}}})};
    }
    if (const auto id = number_after(target, "/api/asset/")) {
        auto found = dashboards_.find(*id);
        if (found == dashboards_.end()) return {.status = 404, .body = "no such asset"};
        if (method == "DELETE") {
            dashboards_.erase(found);
            // The public grant goes with the dashboard, so the role's grant list no longer names
            // it.
            public_.erase(*id);
            return {.status = 204};
        }
        if (method == "PUT") {
            auto body = json::parse(seen.body);
            if (!body) return {.status = 400, .body = "bad body"};
            // A member that is absent keeps its old value, so a rename leaves the description
            // alone. The versions are not touched by a PUT.
            if (body->find("name")) found->second.name = text_of(*body, "name");
            if (body->find("description")) found->second.description = text_of(*body, "description");
            return {.body = R"({"asset":)" + asset_json(found->second) + "}"};
        }
        // Methods other than DELETE and PUT, GET among them, read the asset.
        return {.body = asset_json(found->second)};
    }
    return {.status = 404, .body = "no route"};
}

}  // namespace velmar::test_support
