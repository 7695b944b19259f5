#include "app/velmar_client/slots/live_arms.hpp"


#include "access/principals/directory.hpp"
#include "access/velmar_access/service.hpp"
#include "agentdata/data_seam/service/seam_service.hpp"
#include "agents/velmar_agent/service.hpp"
#include "agentdata/sql_workspace/slot_adapter.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "base/unicode.hpp"
#include "app/velmar_client/slots/agent_section.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/live_users.hpp"
#include "access/velmar_user/user_service.hpp"
#include "dataview/velmar_dataview/machine/data_reply.hpp"
#include "explorer/velmar_explorer/catalogue_view.hpp"
#include "explorer/velmar_explorer/feed.hpp"
#include "feeds/velmar_wire/wire_service.hpp"
#include "feeds/wire_pane/slot_model.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_client {

namespace {

// The REST pools of the live swap, in its slot order.
constexpr std::size_t kAgentPool = 1;
constexpr std::size_t kAssetPool = 2;
constexpr std::size_t kTeamPool = 3;
constexpr std::size_t kDataPool = 4;
constexpr std::size_t kWirePool = 5;
static_assert(kLiveSlots[kAgentPool].name == "agent" && kLiveSlots[kAssetPool].name == "asset" && kLiveSlots[kTeamPool].name == "team" && kLiveSlots[kDataPool].name == "data" &&
              kLiveSlots[kWirePool].name == "wire");

constexpr std::string_view kDataChannelPrefix = "data/";

class AccessLive final : public LiveAccessArm {
public:
    explicit AccessLive(velmar_access::AccessFeed feed) : feed_(std::move(feed)) {}

    access::RequestId refresh() override { return feed_.refresh(); }
    access::RequestId create_team(std::string_view name) override { return feed_.create_team(name); }
    access::RequestId delete_team(access::TeamId team) override { return feed_.delete_team(team); }
    access::RequestId add_member(access::TeamId team, const access::PrincipalId& user) override {
        return feed_.add_member(team, user);
    }
    access::RequestId remove_member(access::TeamId team, const access::PrincipalId& user) override {
        return feed_.remove_member(team, user);
    }
    access::RequestId add_manager(access::TeamId team, const access::PrincipalId& user) override {
        return feed_.add_manager(team, user);
    }
    access::RequestId remove_manager(access::TeamId team, const access::PrincipalId& user) override {
        return feed_.remove_manager(team, user);
    }
    void watch(const std::optional<access::ResourceKey>& resource) override { feed_.watch(resource); }
    access::RequestId grant(const access::ResourceKey& resource, const access::Principal& principal,
                            access::AccessLevel level) override {
        return feed_.grant(resource, principal, level);
    }
    access::RequestId remove_access(const access::ResourceKey& resource, const access::Principal& principal) override {
        return feed_.remove_access(resource, principal);
    }
    access::RequestId set_visibility(const access::ResourceKey& resource, access::GeneralAccess general) override {
        return feed_.set_visibility(resource, general);
    }
    void take_changed(std::uint64_t now_ms) override { feed_.take_changed(now_ms); }
    std::vector<access::AccessUpdate> take_updates() override { return feed_.take_updates(); }
    bool busy() const override { return feed_.busy(); }

    // The machine resolves the people it is handed by e-mail through the directory: the backend's
    // people once the user directory has them, the signed-in user alone until then.
    void open(principals::User identity) override {
        identity_ = identity.principal.id;
        if (people_ && signed_in_as(*people_, identity_)) {
            feed_.open(people_);
            return;
        }
        auto directory = std::make_shared<principals::Directory>();
        directory->apply(principals::UsersAnswer{{identity}});
        directory->apply(principals::MeAnswer{std::move(identity)});
        feed_.open(std::move(directory));
    }
    void adopt_directory(std::shared_ptr<const principals::Directory> directory) override {
        people_ = std::move(directory);
        // The people of another user's session wait for that user's sign-in.
        if (identity_ && signed_in_as(*people_, identity_)) feed_.open(people_);
    }
    bool ready() const override { return feed_.busy(); }
    std::optional<std::int64_t> job_due() const override { return feed_.next_deadline(); }
    void schedule_job() override { feed_.schedule_pump(); }
    void ingest(const session::SessionEvent& event) override { feed_.service().ingest(event); }

private:
    static bool signed_in_as(const principals::Directory& people, const std::optional<std::string>& identity) {
        const principals::User* me = people.me();
        return me && identity && unicode::to_lower_simple(me->principal.id) == unicode::to_lower_simple(*identity);
    }

    velmar_access::AccessFeed feed_;
    std::shared_ptr<const principals::Directory> people_;
    std::optional<std::string> identity_;
};

// Outcomes of cancelled seam jobs, which may hold whole pages, on their way off the frame thread.
struct DiscardedOutcomes final : DataPayload {
    explicit DiscardedOutcomes(std::vector<data_seam::JobOutcome> taken) : outcomes(std::move(taken)) {}
    std::vector<data_seam::JobOutcome> outcomes;
};

class SeamLive final : public LiveDataArm {
public:
    SeamLive(std::shared_ptr<data_seam::SeamService> seam, session::SessionRef session)
        : seam_(std::move(seam)), session_(std::move(session)) {}

    data_seam::JobId catalog() override { return seam_->catalog(); }
    data_seam::JobId describe(const std::string& schema) override { return seam_->describe(schema); }
    data_seam::JobId query(const data_seam::StatementRequest& request) override { return seam_->query(request); }
    data_seam::JobId explain(const data_seam::StatementRequest& request) override { return seam_->explain(request); }
    data_seam::JobId execute(const data_seam::ExecuteRequest& request) override { return seam_->execute(request); }
    data_seam::JobId history(const std::string& schema, const std::string& table, const std::string& row_id) override {
        return seam_->history(schema, table, row_id);
    }
    void cancel(data_seam::JobId job) override { seam_->cancel(job); }
    void pump(std::uint64_t now_ms) override { seam_->pump(now_ms); }
    std::vector<data_seam::JobOutcome> take_outcomes() override { return seam_->take_outcomes(); }
    bool is_busy() const override { return seam_->is_busy(); }

    std::vector<SeamNotice> take_notices() override {
        std::vector<SeamNotice> notices;
        for (data_seam::SeamNotice& notice : seam_->take_notices()) {
            if (auto* dropped = std::get_if<data_seam::notice::Dropped>(&notice)) {
                data_seam::wire::SeamDropReply& reply = dropped->reply;
                notices.push_back(SchemaDropped{std::move(reply.schema), std::move(reply.file), std::move(reply.file_url),
                                                reply.audit_rows});
            } else if (auto* failed = std::get_if<data_seam::notice::DropFailed>(&notice)) {
                notices.push_back(DropFailed{std::move(failed->schema), std::move(failed->message)});
            } else {
                auto& off = std::get<data_seam::notice::LiveChangesOff>(notice);
                std::string_view schema = off.channel;
                if (schema.starts_with(kDataChannelPrefix)) schema.remove_prefix(kDataChannelPrefix.size());
                notices.push_back(SubscribeRefused{std::string(schema), std::move(off.reason)});
            }
        }
        return notices;
    }
    DataPayloadList take_replies() override {
        DataPayloadList spent;
        if (auto discarded = seam_->take_discarded(); !discarded.empty())
            spent.push_back(std::make_unique<DiscardedOutcomes>(std::move(discarded)));
        return spent;
    }
    std::uint64_t drop_schema(std::string_view schema) override { return seam_->drop_schema(std::string(schema)); }
    bool is_ready() const override { return session_.is_authenticated(); }
    std::optional<std::int64_t> job_due() const override {
        const std::optional<std::uint64_t> due = seam_->next_due();
        if (!due) return std::nullopt;
        return static_cast<std::int64_t>(*due);
    }
    void schedule_job() override { seam_->wake(); }
    void ingest(const session::SessionEvent& event) override { seam_->ingest(event); }

private:
    std::shared_ptr<data_seam::SeamService> seam_;
    session::SessionRef session_;
};

class WireLive final : public LiveWireArm {
public:
    explicit WireLive(std::shared_ptr<velmar_wire::WireService> feed) : feed_(std::move(feed)) {}

    bool is_busy() const override { return feed_->has_work(); }
    std::optional<dataview::DataViewSpec> view_for(std::string_view) const override { return std::nullopt; }
    std::vector<RawFeedFrame> take_outputs() override {
        std::vector<RawFeedFrame> frames;
        for (velmar_wire::DecodeWork& work : feed_->take_decode_work())
            frames.push_back(RawFeedFrame{work.sequence, std::move(work.text)});
        return frames;
    }
    // A decode that died still hands its number back, so the frames behind it are not held up.
    void land_decoded(std::uint64_t number, DecodeResult frame) override {
        if (frame) feed_->land_decoded(number, std::move(*frame));
        else feed_->land_decoded(number, feed_service::DecodedFrame{feed_service::DecodedFrame::NotAFire{frame.error()}});
    }
    feed_service::DocumentDecoder document_decoder() const override { return feed_->decoder(); }
    void ingest(const session::SessionEvent& event) override { feed_->ingest(event); }
    std::optional<std::vector<std::string>> take_channels() override { return feed_->take_channels(); }
    bool results_waiting() const override { return feed_->results_waiting(); }
    void follow(const dataview::FeedAddress& address) override { feed_->follow(address); }
    void unfollow(const dataview::FeedAddress& address) override { feed_->unfollow(address); }
    std::vector<dataview::FeedEvent> take_fires() override { return feed_->take_fires(); }

private:
    std::shared_ptr<velmar_wire::WireService> feed_;
};

// The Run section's backend: every call goes to the one live service the App keeps.
class AgentLive final : public agent::AgentBackend {
public:
    explicit AgentLive(std::shared_ptr<velmar_agent::AgentService> service) : service_(std::move(service)) {}

    agent::JobId set_paused(const std::string& session_id, bool paused) override {
        return service_->set_paused(session_id, paused);
    }
    agent::JobId hang_up(const std::string& session_id) override { return service_->hang_up(session_id); }
    agent::JobId deploy(const agent::DeployRequest& request) override { return service_->deploy(request); }
    agent::JobId fetch_memory(const std::string& session_id) override { return service_->fetch_memory(session_id); }
    agent::JobId fetch_payload(const std::string& payload_uri) override { return service_->fetch_payload(payload_uri); }
    void watch(const std::optional<std::string>& session_id) override { service_->watch(session_id); }
    void pump(std::uint64_t now_ms) override { service_->pump(now_ms); }
    std::vector<agent::AgentOutcome> take_outcomes() override { return service_->take_outcomes(); }
    bool is_busy() const override { return service_->is_busy(); }

private:
    std::shared_ptr<velmar_agent::AgentService> service_;
};

// The asset slot's arm over the explorer feed: loads, version listings and saves go through the
// feed's command queue; its answers come back in the explorer store's words.
class AssetLive final : public AssetArm {
public:
    AssetLive(std::shared_ptr<velmar_explorer::ExplorerFeed> feed, std::shared_ptr<session::RestPool> pool)
        : feed_(std::move(feed)), pool_(std::move(pool)) {}
    // A pump job may keep the feed, and with it the pool, alive past this arm: the pool's own
    // workers must never drop the last reference (the pool would wait for itself), so they stop
    // calling into the feed here.
    ~AssetLive() override {
        pool_->set_notify({});
        pool_->shutdown();
    }

    std::uint64_t load(const std::string& id, std::uint64_t version, bool) override {
        return feed_->open_version(id, version == 0 ? std::nullopt : std::optional<std::uint64_t>(version));
    }
    std::uint64_t versions(const std::string& id) override { return feed_->open_asset(id); }
    std::uint64_t commit(const std::string& id, std::uint64_t base_version, std::string body) override {
        return feed_->save(id, base_version, std::move(body));
    }
    void step(std::uint64_t) override { feed_->pump_if_dirty(); }
    std::vector<explorer::StoreAnswer> take_answers() override {
        std::vector<explorer::StoreAnswer> answers;
        for (velmar_explorer::CapabilityAnswer& answer : feed_->take_outcomes())
            answers.push_back(std::visit([](auto& item) { return store_answer(item); }, answer));
        return answers;
    }
    bool ready() const override { return feed_->busy(); }
    // The numeric handle of a listed asset, in decimal.
    std::optional<std::string> lookup(std::string_view name) const override {
        const auto found = feed_->resolve_id(name);
        if (!found) return std::nullopt;
        return std::to_string(found->second);
    }
    std::optional<std::string> take_store_answer() override { return feed_->take_notice(); }
    std::optional<explorer::ExplorerModel> take_world() override { return feed_->take_graph(); }
    std::optional<std::string> take_fetch_failure() override { return feed_->take_fetch_failure(); }
    bool lists(std::string_view id) const override { return feed_->resolve_id(id).has_value(); }
    // The published world decides: before it is ready every asset id may be asked (the call waits
    // for the world), after it only the ids it lists.
    bool opens(std::string_view id) const override { return feed_->admits(id); }
    std::optional<explorer::DescriptionPreview> tool_description(std::string_view id) const override {
        std::optional<velmar_explorer::ToolDetail> detail = feed_->tool_detail(id);
        if (!detail) return std::nullopt;
        return velmar_explorer::tool_preview(*detail);
    }
    std::optional<std::string> world_entry(std::string_view text) const override {
        const std::optional<std::uint64_t> key = asset_key_in(text);
        if (!key) return std::nullopt;
        return feed_->id_of_key(*key);
    }
    void ingest(const session::SessionEvent& event) override { velmar_explorer::ExplorerService::ingest(*feed_, event); }
    std::optional<std::int64_t> job_due() const override { return feed_->next_deadline(); }
    void schedule_job() override { feed_->wake(); }
    bool settling() const override { return feed_->busy() || !feed_->snapshot()->ready; }

private:
    static explorer::StoreAnswer store_answer(velmar_explorer::AssetAnswer& answer) {
        return explorer::HistoryAnswer{answer.request, std::move(answer.result)};
    }
    static explorer::StoreAnswer store_answer(velmar_explorer::VersionAnswer& answer) {
        if (auto* text = std::get_if<velmar_explorer::VersionText>(&answer.result))
            return explorer::LoadedAnswer{answer.request, text->version, std::move(text->text)};
        return explorer::LoadedAnswer{answer.request, 0, std::get<velmar_explorer::CapabilityError>(answer.result)};
    }
    static explorer::StoreAnswer store_answer(velmar_explorer::Saved& saved) {
        const std::uint64_t at = saved.created_at > 0 ? static_cast<std::uint64_t>(saved.created_at) : 0;
        return explorer::SavedAnswer{saved.request, explorer::VersionInfo{std::move(saved.author), saved.version, at}};
    }
    static explorer::StoreAnswer store_answer(velmar_explorer::SaveFailed& failed) {
        return explorer::SavedAnswer{failed.request, failed.error};
    }
    static explorer::StoreAnswer store_answer(velmar_explorer::AssetChanged& changed) {
        return explorer::ChangedAnswer{std::move(changed.asset_id)};
    }

    std::shared_ptr<velmar_explorer::ExplorerFeed> feed_;
    std::shared_ptr<session::RestPool> pool_;
};

std::optional<session::RestPool>* pool_of(LiveServices& services, std::size_t slot) {
    if (!services.session || !services.slot_pools[slot]) return nullptr;
    return &services.slot_pools[slot];
}

// The pool moves out of the live services into the arm that owns it from now on.
std::shared_ptr<session::RestPool> take_pool(LiveServices& services, std::size_t slot) {
    std::optional<session::RestPool>* pool = pool_of(services, slot);
    if (!pool) return nullptr;
    auto taken = std::make_shared<session::RestPool>(std::move(**pool));
    pool->reset();
    return taken;
}

}  // namespace

std::optional<feed_service::DataDocument> feed_document(std::string_view text) {
    std::optional<velmar_dataview::DataDocument> read = velmar_dataview::read_data_document(text);
    if (!read) return std::nullopt;
    feed_service::DataDocument document;
    document.spec = std::move(read->spec);
    document.warnings = std::move(read->warnings);
    std::visit([&](auto& answer) { document.shape.form = std::move(answer); }, read->data);
    return document;
}

std::unique_ptr<TeamSlot> live_team_slot(LiveArmInput& input, SayFn say) {
    std::shared_ptr<session::RestPool> rest = take_pool(input.services, kTeamPool);
    if (!rest || !input.ctl_pool) return nullptr;
    auto feed = velmar_access::AccessFeed::start(
        [session = input.services.session->share()](std::string_view frame) { return session.send(frame); },
        std::move(rest), input.ctl_pool);
    return std::make_unique<TeamSlot>(TeamSlot::go_live(std::make_shared<AccessLive>(std::move(feed)), std::move(say)));
}

std::unique_ptr<DataSlot> live_data_slot(LiveArmInput& input, SayFn say) {
    std::optional<session::RestPool>* rest = pool_of(input.services, kDataPool);
    const std::optional<PumpJob>& job = input.services.pump_jobs[kDataPool];
    if (!rest || !job) return nullptr;
    // The pool stays with the live services, which outlive every slot.
    auto seam = data_seam::SeamService::create(
        input.services.session->share(), **rest, [job = *job](std::move_only_function<void()> body) { job.spawn(std::move(body)); },
        input.wake);
    auto live = std::make_shared<SeamLive>(std::move(seam), input.services.session->share());
    auto slot = std::make_unique<DataSlot>(
        DataSlot::go_live(std::make_unique<sql_workspace::SlotAdapter<SqlSlotTypes>>(), std::move(live), std::move(say)));
    if (input.build_pool) slot->set_worker(input.build_pool);
    return slot;
}

std::shared_ptr<velmar_wire::WireService> WireFeed::start(session::SessionRef session,
                                                          std::shared_ptr<session::RestPool> rest,
                                                          const Clock& clock) {
    return std::make_shared<velmar_wire::WireService>(std::move(session), std::move(rest), feed_document, clock);
}

std::unique_ptr<WireSlot> live_wire_slot(LiveArmInput& input, SayFn say) {
    std::shared_ptr<session::RestPool> rest = take_pool(input.services, kWirePool);
    if (!rest) return nullptr;
    if (input.wake) rest->set_notify(input.wake);
    std::shared_ptr<velmar_wire::WireService> feed = WireFeed::start(input.services.session->share(), std::move(rest), input.clock);
    auto model = std::make_unique<wire_pane::SlotModel<WireSlotTypes>>(feed);
    auto slot = std::make_unique<WireSlot>(WireSlot::go_live(std::move(model), std::make_shared<WireLive>(feed), std::move(say)));
    if (input.build_pool) slot->set_worker(input.build_pool);
    return slot;
}

std::unique_ptr<AssetSlot> live_asset_slot(LiveArmInput& input, SayFn say) {
    std::shared_ptr<session::RestPool> rest = take_pool(input.services, kAssetPool);
    const std::optional<PumpJob>& job = input.services.pump_jobs[kAssetPool];
    if (!rest || !job) return nullptr;
    // The feed's pump tasks run on the control pool and wake the frame loop when they publish.
    velmar_explorer::PumpPoster post = [job = *job, wake = input.wake](velmar_explorer::PumpTask task) {
        job.spawn([task = std::move(task), wake] {
            task([wake] {
                if (wake) wake();
            });
        });
    };
    auto feed = std::make_shared<velmar_explorer::ExplorerFeed>(
        velmar_explorer::ExplorerFeed::start(input.services.session->share(), rest, std::move(post), input.clock));
    return std::make_unique<AssetSlot>(
        AssetSlot::go_live(std::make_unique<AssetLive>(std::move(feed), std::move(rest)), std::move(say)));
}

std::unique_ptr<LiveUsers> start_live_users(std::optional<session::RestPool>& pool, std::function<void()> wake) {
    if (!pool) return nullptr;
    auto rest = std::make_shared<session::RestPool>(std::move(*pool));
    pool.reset();
    std::unique_ptr<velmar_user::UserService> service = velmar_user::UserService::start(std::move(rest));
    if (wake) service->install_wake_hook(std::move(wake));
    return std::make_unique<LiveUsers>(std::move(service));
}

bool start_live_agent(LiveArmInput& input) {
    LiveServices& services = input.services;
    std::optional<session::RestPool>* rest = pool_of(services, kAgentPool);
    const std::optional<PumpJob>& job = services.pump_jobs[kAgentPool];
    if (!rest || !job) return false;
    services.agent = velmar_agent::AgentService::create(
        services.session->share(), std::move(**rest),
        [job = *job](std::move_only_function<void()> body) { job.spawn(std::move(body)); },
        [woke = services.agent_woke, wake = input.wake] {
            woke->store(true);
            if (wake) wake();
        });
    rest->reset();
    return true;
}

std::unique_ptr<AgentSlot> live_agent_slot(LiveArmInput& input, SayFn say) {
    if (!start_live_agent(input)) return nullptr;
    return live_agent_slot_over(live_agent_backend(input.services.agent), input.build_pool, std::move(say));
}

std::unique_ptr<agent::AgentBackend> live_agent_backend(std::shared_ptr<velmar_agent::AgentService> service) {
    return std::make_unique<AgentLive>(std::move(service));
}

AgentLaneMoves apply_agent_lane_changes(Router& router, std::size_t lane, std::span<const velmar_agent::LaneChange> changes) {
    AgentLaneMoves moves;
    for (const velmar_agent::LaneChange& change : changes) {
        if (change.channel) {
            router.add_channel(lane, *change.channel);
            ++moves.declared;
            moves.followed.push_back(*change.channel);
            moves.updates.emplace_back(*change.channel);
        } else {
            moves.updates.emplace_back(std::nullopt);
        }
    }
    return moves;
}

AgentLaneMoves follow_agent_channels(LiveServices& services) {
    if (!services.agent) return {};
    const std::vector<velmar_agent::LaneChange> changes = services.agent->take_updates();
    return apply_agent_lane_changes(services.router, services.lanes.agent, changes);
}

}  // namespace velmar::velmar_client
