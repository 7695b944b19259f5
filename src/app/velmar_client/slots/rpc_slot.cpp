/*
 * Answers the backend's requests about dashboard views, from the received frame to the reply text
 * handed to the session. Intake decodes a frame and queues the request or counts it as dropped,
 * pump takes a batch off the front, and answer works each request out against the dashboards in
 * the context, noting there which ones it changed. send_reply then checks the serialised body and
 * sends it. The queue and the drop counters change only in intake and pump; the two answering
 * steps are const and report through their results, the context and the log.
 */
#include "app/velmar_client/slots/rpc_slot.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include <fmt/core.h>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "base/log_line.hpp"
#include "base/unicode.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace {

using namespace pipeline;

constexpr std::string_view kRpcSlotLog = "velmar_client::rpc_slot";

constexpr std::string_view kNoDashboard =
    "No dashboard with that id was found. List the views again to get a current dashboardId.";
constexpr std::string_view kNoView =
    "No data view with that id was found on the dashboard. List the views again and use a current id.";
constexpr std::string_view kLocked =
    "That view is kept in sync with a live data feed, so its layout can't be changed. Add a new view alongside it "
    "instead.";
constexpr std::string_view kEmptyApply =
    "The proposed view has no data type (its dataSpec.type is empty) or no columns, so it would display nothing. "
    "Keep the view's data type and supply at least one field rather than an empty spec.";
constexpr std::string_view kEmptyCreate =
    "The proposed view has no data type (its dataSpec.type is empty) or no columns, so it would display nothing. "
    "Pick a real data type and at least one field — never an empty placeholder — then create the view.";
constexpr std::string_view kNoPanel = "The dashboard could not open a data view panel for the new view.";
constexpr std::string_view kNoTypeCatalogue = "this client keeps no local type catalogue; use the discovery tools";

// Indexed by the request variant's index(), so the order must follow the variant's alternatives,
// as must the cases in refusal. A sixth alternative without a name here would be read past the end
// of the array.
constexpr std::string_view kRequestTypes[] = {"ListDashboardViewsRequest", "GetDashboardViewRequest",
                                              "ApplyDataViewToDashboardRequest", "CreateDashboardViewRequest",
                                              "ListDataTypesRequest"};

// The request's kind answered with one refusal.
DashboardRpcReply refusal(const DashboardRpcRequest& request, std::string_view text) {
    const auto failed = std::unexpected(std::string(text));
    switch (request.index()) {
        case 0: return ListDashboardViewsAnswer{failed};
        case 1: return GetDashboardViewAnswer{failed};
        // An apply has no value to return, so its answer carries just the refusal text; the empty
        // answer means it succeeded.
        case 2: return ApplyDataViewAnswer{std::string(text)};
        case 3: return CreateDashboardViewAnswer{failed};
        default: return ListDataTypesAnswer{failed};
    }
}

// A type made of blanks counts as empty. Ordinary or pivot columns will do: a typed specification
// with no columns and one pivot column passes.
bool displays_nothing(const dataview::DataViewSpec& spec) {
    return unicode::trim(spec.data_spec.type).empty() || (spec.columns.empty() && spec.pivot_columns.empty());
}

struct FoundView {
    std::size_t dashboard = 0;
    RpcView view;
};
// Searches the dashboards in workspace order and stops at the first that holds the id. The view is
// moved out of the temporary list and the dashboard is given as a position, so the result outlives
// that list.
std::optional<FoundView> find_view(const RpcContext& context, std::string_view view_id) {
    for (std::size_t at = 0; at < context.dashboards.size(); ++at)
        for (RpcView& view : context.dashboards[at]->views())
            if (view.id == view_id) return FoundView{at, std::move(view)};
    return std::nullopt;
}

// Positions stay in the order of their first change: changes on 2, 0 and 2 leave 2, 0.
void mark_changed(RpcContext& context, std::size_t dashboard) {
    if (std::find(context.changed.begin(), context.changed.end(), dashboard) == context.changed.end())
        context.changed.push_back(dashboard);
}


// Takes the prefix followed by at least one ASCII digit and nothing else: "channel:42" passes,
// "channel:" and "channel:4a" do not.
bool is_channel_id(std::string_view text) {
    constexpr std::string_view kPrefix = "channel:";
    if (!text.starts_with(kPrefix) || text.size() == kPrefix.size()) return false;
    return std::all_of(text.begin() + kPrefix.size(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string_view request_type_name(const DashboardRpcRequest& request) { return kRequestTypes[request.index()]; }

RpcSlot::RpcSlot(std::optional<session::SessionRef> session, SayFn say) : session_(std::move(session)), say_(std::move(say)) {
    // Calling an empty std::function throws, so the default is filled in here and say needs no
    // test of its own.
    if (!say_)
        say_ = [](std::string_view line) {
log::line("velmar_client::rpc", line);
        };
}

void RpcSlot::say(const std::string& line) const { say_(line); }

void RpcSlot::intake(const session::SessionEvent& event) {
    const auto* frame = std::get_if<session::SessionFrame>(&event.value);
    if (!frame) return;
    auto read = rpc_request_intake(frame->frame.type_id, frame->frame.text);
    if (auto* failure = std::get_if<RpcFailure>(&read)) {
        say("[rpc] " + failure->text);
        return;
    }
    auto* request = std::get_if<DashboardRpcRequest>(&read);
    // The result held neither a failure nor a request, so the frame is passed over without a line.
    if (!request) return;
    // With 64 waiting it is the newcomer that is dropped; the queued requests keep their places.
    if (queue_.size() < kQueueLimit) {
        queue_.push_back(std::move(*request));
        return;
    }
    ++dropped_in_session_;
    // The count is tested before it is raised, so the first drop of a storm is logged and the rest
    // are only counted, until pump sets it back to 0.
    if (dropped_in_storm_++ == 0)
        log::warn(kRpcSlotLog,
                  "[rpc] {} {} dropped: {} asks already queued (the server's call will time out); further drops in "
                  "this storm are counted, not said",
                  kRequestTypes[request->index()], correlation_id(*request), kQueueLimit);
}

std::vector<DashboardRpcRequest> RpcSlot::pump() {
    // With 20 requests queued, three pumps take 8, 8 and 4; an empty queue gives an empty batch.
    const std::size_t count = std::min(kPerPump, queue_.size());
    std::vector<DashboardRpcRequest> taken(std::make_move_iterator(queue_.begin()),
                                           std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(count)));
    // Moving the requests out leaves hollow elements in the queue, which must go before the next
    // intake measures its size.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    // A storm ends when the queue runs empty, not when it has room again. Going from 64 to 56 and
    // back to 64 is still the same storm, so its further drops are not logged one by one.
    if (queue_.empty() && dropped_in_storm_ > 0) {
        log::warn(kRpcSlotLog, "[rpc] the storm passed: {} ask(s) were dropped while the queue was full ({} in all this session)",
                  dropped_in_storm_, dropped_in_session_);
        dropped_in_storm_ = 0;
    }
    return taken;
}

// Each branch makes its checks before it touches a dashboard, and a refusal returns before a
// position is marked as changed. The reply has the same kind as the request, which is why refusals
// go through the helper that picks the answer type.
DashboardRpcReply RpcSlot::answer(const DashboardRpcRequest& request, RpcContext& context) const {
    // Never answer about the wrong dashboard when the two views of the workspace disagree.
    bool agree = context.listing.size() == context.dashboards.size();
    // The sizes are compared first, so a position in the listing can index the dashboards, both in
    // this loop and in the branches below.
    for (std::size_t at = 0; agree && at < context.listing.size(); ++at)
        agree = context.listing[at].dashboard_id == context.dashboards[at]->id();
    if (!agree) {
        say(fmt::format("[rpc] the listing and the dashboards disagree ({} rows, {} dashboards); refusing to answer "
                        "about the wrong one",
                        context.listing.size(), context.dashboards.size()));
        return refusal(request, kNoDashboard);
    }

    if (std::holds_alternative<ListDashboardViews>(request)) {
        std::vector<DashboardViewRow> rows;
        for (std::size_t at = 0; at < context.listing.size(); ++at) {
            const RpcListingEntry& entry = context.listing[at];
            const auto start = std::chrono::steady_clock::now();
            const std::vector<RpcView> views = context.dashboards[at]->views();
            if (ui_shell::perf_recording())
                ui_shell::perf_span_accumulate("rpc.listing", std::chrono::steady_clock::now() - start);
            // A dashboard without views still gets one row, with no view id or name, so the caller
            // learns an id it can create a view on.
            if (views.empty())
                rows.push_back({entry.dashboard_id, entry.dashboard_name, std::nullopt, std::nullopt, entry.selected, false});
            for (const RpcView& view : views)
                rows.push_back({entry.dashboard_id, entry.dashboard_name, view.id, view.name, entry.selected, view.locked});
        }
        return ListDashboardViewsAnswer{std::move(rows)};
    }

    if (const auto* get = std::get_if<GetDashboardView>(&request)) {
        const auto found = find_view(context, get->wire.view_id);
        if (!found) return refusal(request, kNoView);
        const auto spec = context.dashboards[found->dashboard]->spec_of(found->view.id);
        // The view exists but holds no specification: a successful answer with no text, as opposed
        // to the refusal for an unknown id.
        if (!spec) return GetDashboardViewAnswer{std::optional<std::string>{}};
        std::string text;
        spec->to_text(text);
        return GetDashboardViewAnswer{std::optional<std::string>(std::move(text))};
    }

    if (const auto* apply = std::get_if<ApplyDataViewToDashboard>(&request)) {
        const auto found = find_view(context, apply->wire.view_id);
        if (!found) return refusal(request, kNoView);
        // Tested before the text is parsed, so a view that follows a feed gets this refusal even
        // when the specification is unreadable too.
        if (context.dashboards[found->dashboard]->fed(found->view.id)) return refusal(request, kLocked);
        // A call without a specification is answered as one whose text is no specification.
        const auto spec = dataview::ServiceSpec::from_json(apply->wire.data_view_spec_json.value_or(""));
        if (!spec) return refusal(request, bad_view_spec_text(spec.error().text()));
        if (displays_nothing(*spec)) return refusal(request, kEmptyApply);
        // The position is looked up again right before the change. A view that is gone by now, or
        // that does not adopt the specification, gets the same refusal as an unknown id.
        const auto again = find_view(context, apply->wire.view_id);
        if (!again || !context.dashboards[again->dashboard]->adopt_spec(again->view.id, *spec))
            return refusal(request, kNoView);
        mark_changed(context, again->dashboard);
        return ApplyDataViewAnswer{};
    }

    if (const auto* create = std::get_if<CreateDashboardView>(&request)) {
        const CreateWire& wire = create->wire;
        std::optional<std::size_t> found;
        // A supplied lookup decides alone: when it answers none, the matching below is not tried
        // as a second chance.
        if (context.find_dashboard) {
            found = context.find_dashboard(wire.dashboard_id);
        } else {
            // An exact key anywhere outranks an earlier one that differs in case: with rows "ABC"
            // and "abc", a request for "abc" gives position 1.
            auto entry = std::find_if(context.listing.begin(), context.listing.end(),
                                      [&](const RpcListingEntry& e) { return e.dashboard_id == wire.dashboard_id; });
            if (entry == context.listing.end())
                entry = std::find_if(context.listing.begin(), context.listing.end(), [&](const RpcListingEntry& e) {
                    return unicode::ascii_lower(e.dashboard_id) == unicode::ascii_lower(wire.dashboard_id);
                });
            if (entry != context.listing.end()) found = static_cast<std::size_t>(entry - context.listing.begin());
        }
        // Bounds the supplied lookup's answer as well: position 3 with three rows is refused
        // before it is used as an index.
        if (!found || *found >= context.listing.size()) return refusal(request, kNoDashboard);
        const std::size_t position = *found;

        std::string title = wire.name;
        std::optional<NewViewSource> source;
        if (!wire.feed) {
            auto spec = dataview::ServiceSpec::from_json(wire.data_view_spec_json.value_or(""));
            if (!spec) return refusal(request, bad_view_spec_text(spec.error().text()));
            if (displays_nothing(*spec)) return refusal(request, kEmptyCreate);
            // The title falls back to the specification's own name, read here because the next
            // step moves the specification away. A feed view falls back to its topic instead.
            if (title.empty()) title = spec->name;
            source = std::move(*spec);
        } else {
            const std::string& channel = wire.feed->channel;
            std::optional<std::string> resolved;
            // An exact id comes first; names are compared only when no id matches.
            for (const auto& [id, name] : context.channels)
                if (id == channel) resolved = id;
            if (!resolved) {
                // Blanks around the requested name go first, then its leading '#' signs, then
                // ASCII case, so " ##Rates " becomes "rates". The table's names are only lowered,
                // not stripped.
                std::string_view wanted = unicode::trim(channel);
                while (wanted.starts_with('#')) wanted.remove_prefix(1);
                const std::string key = unicode::ascii_lower(wanted);
                std::size_t matches = 0;
                // Counting goes on after the first hit, because two names with the same key leave
                // the choice open: with "FX" and "fx" in the table, "#fx" is refused instead of
                // going to the first.
                for (const auto& [id, name] : context.channels)
                    if (unicode::ascii_lower(name) == key && matches++ == 0) resolved = id;
                if (matches > 1) return refusal(request, unknown_channel_text(channel));
            }
            if (!resolved) {
                // A channel missing from the table is still accepted when it has the form of an
                // id: "channel:77" goes on, "rates" is refused.
                if (!is_channel_id(channel)) return refusal(request, unknown_channel_text(channel));
                say(fmt::format("[rpc] channel '{}' is not in this client's table; taken as an id", channel));
                resolved = channel;
            }
            if (title.empty()) title = wire.feed->topic;
            source = dataview::FeedAddress::from_parts(*resolved, wire.feed->topic);
        }
        const auto view_id =
            position < context.dashboards.size() ? context.dashboards[position]->open_view(title, *source) : std::nullopt;
        if (!view_id) return refusal(request, kNoPanel);
        mark_changed(context, position);
        // Added without the duplicate check that changed has: two creations on dashboard 1 leave
        // 1, 1 here and a single 1 there.
        context.created_on.push_back(position);
        say(fmt::format("[rpc] the server created '{}' ({}) on dashboard '{}'", *view_id, title, wire.dashboard_id));
        return CreateDashboardViewAnswer{*view_id};
    }

    // Reached by the data-type request, the one kind without a branch above.
    return refusal(request, kNoTypeCatalogue);
}

bool RpcSlot::send_reply(const std::pair<std::string, std::string>& reply) const {
    const auto& [type_name, body] = reply;
    if (!session_) {
        say(fmt::format("[rpc] {} has no session to answer on (the mock arm composes none); dropped", type_name));
        return false;
    }
    // The parse only checks that the body is JSON; its result is discarded and the text is sent as
    // it came.
    if (const auto parsed = json::Document::parse(body); !parsed) {
        say(fmt::format("[rpc] unserialisable reply {}: {}", type_name, parsed.error().text()));
        return false;
    }
    if (!session_->send(body)) {
        say(fmt::format("[rpc] transport refused {} (guard closed); dropped -- the server's call will time out",
                        type_name));
        return false;
    }
    return true;
}

}  // namespace velmar::velmar_client
