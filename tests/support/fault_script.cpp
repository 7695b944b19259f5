/*
 * Puts faults between a client under test and the loopback servers. RestFaults keeps a list of
 * armed HTTP faults and applies the first that matches a request, or returns none so that the
 * normal routes answer. FaultScript takes over the socket's text handler and upgrade policy: for
 * each frame it chooses one act under the lock, carries it out after releasing it, and passes
 * unaffected frames to the inner handler. Along the way it records subscriptions, commands and
 * registrations for the test to read. Delayed sign-ins leave from a single timer thread, which
 * must be stopped before the script goes.
 */
#include "tests/support/fault_script.hpp"

#include <algorithm>
#include <condition_variable>
#include <thread>

#include "base/json/value.hpp"

namespace velmar::test_support {

namespace {

std::string member_text(const json::Value& message, std::string_view key) {
    const json::Value* value = message.find(key);
    return value && value->is_string() ? std::string(*value->as_string()) : std::string();
}

}  // namespace

std::string refusal_frame(std::string_view request_text, std::string_view why) {
    auto request = json::parse(request_text);
    std::string type = request ? member_text(*request, "clientOriginatingMessageTypeId") : std::string();
    // Turns "NewSubscriptionRequestDTO" into "NewSubscriptionResponseDTO"; 10 is the length of
    // "RequestDTO". A type without that part is kept as it is.
    if (const auto at = type.rfind("RequestDTO"); at != std::string::npos) type.replace(at, 10, "ResponseDTO");
    // A request that does not parse still gets a frame, with an empty type and correlationId. The
    // reason is sent under both "message" and "text".
    return json::write(json::Object{{"serverOriginatingMessageTypeId", type},
                                    {"correlationId", request ? member_text(*request, "correlationId") : std::string()},
                                    {"responseType", "Reject"},
                                    {"message", why},
                                    {"text", why}});
}

// Faults are tried in the order they were armed, so two for the same route run one after the
// other: the second starts once the first has been used `times` times.
void RestFaults::arm(std::string method, std::string prefix, RestFault fault, int times) {
    std::lock_guard hold(lock_);
    armed_.push_back({std::move(method), std::move(prefix), std::move(fault), times});
}

void RestFaults::arm_body(std::string method, std::string prefix, std::string body_part, RestFault fault, int times) {
    std::lock_guard hold(lock_);
    armed_.push_back({std::move(method), std::move(prefix), std::move(fault), times, std::move(body_part)});
}

std::optional<HttpAnswer> RestFaults::answer(const HttpSeen& seen) {
    RestFault fault;
    {
        std::lock_guard hold(lock_);
        // Used-up entries stay in the list and are skipped by their count. An empty body_part is
        // found in every body, so it does not narrow the match.
        const auto found = std::find_if(armed_.begin(), armed_.end(), [&](const Armed& armed) {
            return armed.left > 0 && armed.method == seen.method && seen.target.starts_with(armed.prefix) &&
                   seen.body.find(armed.body_part) != std::string::npos;
        });
        if (found == armed_.end()) return std::nullopt;
        // Counted down in the same hold as the search, so two requests at once cannot both take
        // the last use.
        --found->left;
        ++applied_;
        // Copied so that the lock is free while routes_ runs below, and so that arming more faults
        // meanwhile cannot move the entry away.
        fault = found->fault;
    }
    switch (fault.kind) {
        case RestFault::Kind::kStatus: return HttpAnswer{.status = fault.status, .body = fault.body};
        case RestFault::Kind::kNotJson: return HttpAnswer{.status = fault.status, .body = fault.body};
        case RestFault::Kind::kReset: return HttpAnswer{.drop = true};
        case RestFault::Kind::kSlow: {
            // The request really runs, so a write takes effect although the client hears of it
            // late. The delay is added to any the answer already has.
            HttpAnswer answer = routes_(seen);
            answer.delay += fault.delay;
            return answer;
        }
        case RestFault::Kind::kCutBody: {
            // The whole length is announced; half of it arrives before the connection closes.
            HttpAnswer answer = routes_(seen);
            // Compression is switched off so that the cut is measured on the plain body: one of
            // 101 bytes stops after 50.
            answer.gzip = false;
            answer.drop_after_headers = true;
            answer.cut_after = answer.body.size() / 2;
            return answer;
        }
    }
    // Each case above returns, so only a kind the switch does not handle gets here.
    return std::nullopt;
}

int RestFaults::applied() const {
    std::lock_guard hold(lock_);
    return applied_;
}

// Shared between the script and the handlers it installs on the backend. The backend reference and
// the inner handler are set once and read without the lock; the fields after `lock` are guarded by
// it.
struct FaultScript::Impl {
    WsBackend& backend;
    WsBackend::TextHandler inner;

    mutable std::mutex lock;
    // Frames received so far per connection number, which drop_after is compared with.
    std::map<int, int> frames_seen;
    int drop_after = 0;  // 0: none armed
    int refuse_sign_ins = 0;
    int ignore_sign_ins = 0;
    std::chrono::milliseconds sign_in_delay{0};
    std::map<std::string, int> refusals;
    // Upgrades are refused while the clock is before this point; the initial value means no
    // restart is under way.
    std::chrono::steady_clock::time_point down_until{};
    int refuse_upgrades = 0;
    HttpAnswer upgrade_refusal;
    std::map<int, std::set<std::string>> subscribed;
    // By message type, then by correlationId, how often each command came in. A count of 2 means
    // the client sent the same command again.
    std::map<std::string, std::map<std::string, int>> commands;
    int registrations = 0;

    // Slow answers wait on one timer thread, by when they are due, so that a long run of slow
    // sign-ins keeps one thread however many it holds back. It starts at the first of them; the
    // script's owner stops it, once the answers still waiting have gone out.
    struct Late {
        int connection = 0;
        std::string text;
    };
    std::multimap<std::chrono::steady_clock::time_point, Late> late;  // equal times: in arrival order
    std::condition_variable late_changed;
    std::thread late_thread;
    bool late_stopping = false;

    Impl(WsBackend& owner, WsBackend::TextHandler handler) : backend(owner), inner(std::move(handler)) {}

    // Under `lock`.
    void answer_later(int connection, std::string text, std::chrono::milliseconds delay) {
        late.emplace(std::chrono::steady_clock::now() + delay, Late{connection, std::move(text)});
        // Started with the lock held; the new thread waits for it in serve_late and so finds the
        // entry just queued.
        if (!late_thread.joinable()) late_thread = std::thread([this] { serve_late(); });
        // The new answer may be due before the one the thread is sleeping for, so it has to look
        // again.
        late_changed.notify_one();
    }

    void serve_late() {
        std::unique_lock hold(lock);
        // Stopping alone does not end the loop: it goes on until the queue is empty too, so each
        // answer still waiting goes out at its own time.
        while (!late.empty() || !late_stopping) {
            if (late.empty()) {
                late_changed.wait(hold);
                // Back to the loop condition, since a wake-up may mean a new answer, a stop or
                // nothing at all.
                continue;
            }
            const auto due = late.begin()->first;
            if (std::chrono::steady_clock::now() < due) {
                late_changed.wait_until(hold, due);  // or an earlier answer arrived
                continue;
            }
            Late answer = std::move(late.begin()->second);
            // Removed before the lock is released, so the map is consistent for anyone who queues
            // an answer while inner runs.
            late.erase(late.begin());
            hold.unlock();
            // Called unlocked, so that frames on other connections and the test's own calls are
            // not held up by it.
            if (inner) inner(backend, answer.connection, answer.text);
            hold.lock();
        }
    }

    // Waits for the delays still running: with a sign-in held back for 5 seconds, this can take up
    // to 5 seconds.
    void stop_late() {
        std::thread thread;
        {
            std::lock_guard hold(lock);
            late_stopping = true;
            // A registration arriving after this is answered at once: nothing would serve it later.
            sign_in_delay = std::chrono::milliseconds{0};
            // Taken out under the lock but joined outside it, because serve_late needs the lock to
            // finish and joining while holding it would deadlock. If no sign-in was ever delayed,
            // the thread is not joinable and the join is skipped.
            thread.swap(late_thread);
        }
        late_changed.notify_one();
        if (thread.joinable()) thread.join();
    }

    // A frame gets at most one fault, and the order of the branches decides which: drop, refused
    // sign-in, ignored sign-in, slow sign-in, refused command. With one refusal and one ignore
    // armed, the first registration is refused and the second ignored.
    void on_text(int connection, const std::string& text) {
        auto message = json::parse(text);
        const std::string type = message ? member_text(*message, "clientOriginatingMessageTypeId") : std::string();
        enum class Act { kPass, kDrop, kRefuseSignIn, kIgnore, kSlow, kRefuseCommand } act = Act::kPass;
        {
            std::lock_guard hold(lock);
            const int seen = ++frames_seen[connection];
            if (type == "AuthIdRegistrationRequest") ++registrations;
            // A type that matches means the message was parsed, so it can be dereferenced. The
            // channel is recorded as requested, before the act is chosen, so a subscription that
            // is then refused is listed as well.
            if (type == "NewSubscriptionRequestDTO") subscribed[connection].insert(member_text(*message, "channelId"));
            // With 3 armed, a connection is dropped on its third frame, or on its next one if it
            // is already past that. Disarming at once keeps it to a single drop, on whichever
            // connection gets there first.
            if (drop_after > 0 && seen >= drop_after) {
                drop_after = 0;
                act = Act::kDrop;
            } else if (type == "AuthIdRegistrationRequest" && refuse_sign_ins > 0) {
                --refuse_sign_ins;
                act = Act::kRefuseSignIn;
            } else if (type == "AuthIdRegistrationRequest" && ignore_sign_ins > 0) {
                --ignore_sign_ins;
                act = Act::kIgnore;
            } else if (type == "AuthIdRegistrationRequest" && sign_in_delay.count() > 0) {
                // Queued in the same hold as the choice, so that none is queued once the timer has stopped.
                answer_later(connection, text, std::exchange(sign_in_delay, std::chrono::milliseconds{0}));
                act = Act::kSlow;
            } else if (auto refused = refusals.find(type); refused != refusals.end() && refused->second > 0) {
                // An entry that reaches 0 stays in the map, and its type passes again.
                --refused->second;
                act = Act::kRefuseCommand;
            }
            // A frame the connection died on was never processed: it stays out of the record.
            if (act != Act::kDrop && !type.empty() && type != "ClientHeartbeat" && type != "AuthIdRegistrationRequest")
                ++commands[type][member_text(*message, "correlationId")];
        }
        // Done after the lock is released, since these calls go into the backend. All acts but
        // kPass return here, so inner does not see those frames.
        switch (act) {
            case Act::kPass: break;
            case Act::kDrop: backend.drop(connection); return;
            case Act::kRefuseSignIn: backend.close(connection, 1008, "unknown credential"); return;
            case Act::kIgnore: return;
            case Act::kRefuseCommand: backend.send_text(connection, refusal_frame(text, "refused by the test backend")); return;
            case Act::kSlow: return;  // the timer thread answers; the backend keeps serving meanwhile
        }
        if (inner) inner(backend, connection, text);
    }

    void drop_every() {
        for (int connection = 1; connection <= backend.accepted(); ++connection) backend.drop(connection);
    }
};

FaultScript::FaultScript(WsBackend& backend, WsBackend::TextHandler inner)
    : impl_(std::make_shared<Impl>(backend, std::move(inner))) {
    // This handler owns a share of Impl, so frames arriving after the script is destroyed still
    // find it and pass to inner. The upgrade policy holds only a weak reference and lets upgrades
    // through once Impl is gone.
    backend.set_on_text([impl = impl_](WsBackend&, int connection, const std::string& text) { impl->on_text(connection, text); });
    backend.set_upgrade_policy([weak = std::weak_ptr<Impl>(impl_)](const WsUpgradeSeen&) -> std::optional<HttpAnswer> {
        auto impl = weak.lock();
        if (!impl) return std::nullopt;
        std::lock_guard hold(impl->lock);
        // Checked before the counted refusals, so attempts during a restart do not use those up.
        if (std::chrono::steady_clock::now() < impl->down_until)
            return HttpAnswer{.status = 503, .body = R"({"message":"restarting"})"};
        if (impl->refuse_upgrades > 0) {
            --impl->refuse_upgrades;
            return impl->upgrade_refusal;
        }
        return std::nullopt;
    });
}

FaultScript::~FaultScript() {
    // First the timer thread, since its answers still go through the backend, then the policy. The
    // text handler stays in place with its share of Impl.
    impl_->stop_late();
    impl_->backend.set_upgrade_policy({});
}

void FaultScript::drop_after_frames(int frames) {
    std::lock_guard hold(impl_->lock);
    // Frames are counted from the start of each connection, not from this call; 0 disarms.
    impl_->drop_after = frames;
}

void FaultScript::drop_all() { impl_->drop_every(); }

void FaultScript::close_all(std::uint16_t code, std::string reason) {
    for (int connection = 1; connection <= impl_->backend.accepted(); ++connection)
        impl_->backend.close(connection, code, reason);
}

void FaultScript::restart(std::chrono::milliseconds down) {
    {
        std::lock_guard hold(impl_->lock);
        // Set before the connections are dropped, so a client that reconnects at once meets the
        // 503. The subscriptions are forgotten as well, so what is recorded afterwards was asked
        // for anew.
        impl_->down_until = std::chrono::steady_clock::now() + down;
        impl_->subscribed.clear();
    }
    impl_->drop_every();
}

void FaultScript::refuse_upgrades(unsigned status, std::string body, int times) {
    std::lock_guard hold(impl_->lock);
    // Replaces what was left of an earlier call rather than adding to it; each refused attempt
    // uses up one.
    impl_->refuse_upgrades = times;
    impl_->upgrade_refusal = HttpAnswer{.status = status, .body = std::move(body)};
}

void FaultScript::refuse_sign_in(int times) {
    std::lock_guard hold(impl_->lock);
    impl_->refuse_sign_ins = times;
}

void FaultScript::ignore_sign_in(int times) {
    std::lock_guard hold(impl_->lock);
    impl_->ignore_sign_ins = times;
}

void FaultScript::slow_sign_in(std::chrono::milliseconds delay) {
    std::lock_guard hold(impl_->lock);
    // Applies to the next registration that is neither refused nor ignored, and zero turns it off.
    impl_->sign_in_delay = delay;
}

void FaultScript::refuse_command(std::string type, int times) {
    std::lock_guard hold(impl_->lock);
    impl_->refusals[std::move(type)] = times;
}

std::set<std::string> FaultScript::subscriptions(int connection) const {
    std::lock_guard hold(impl_->lock);
    const auto found = impl_->subscribed.find(connection);
    // A connection that has not subscribed gives an empty set, and the lookup does not create an
    // entry for it.
    return found == impl_->subscribed.end() ? std::set<std::string>{} : found->second;
}

std::map<std::string, int> FaultScript::commands(std::string_view type) const {
    std::lock_guard hold(impl_->lock);
    const auto found = impl_->commands.find(std::string(type));
    return found == impl_->commands.end() ? std::map<std::string, int>{} : found->second;
}

int FaultScript::registrations() const {
    std::lock_guard hold(impl_->lock);
    return impl_->registrations;
}

// Settled means two samples in a row, `apart` from each other, that are equal and not empty: {a},
// {a,b}, {a,b} returns {a,b} after two sleeps. An empty set does not count, so a client that has
// not started yet is waited for. When `limit` runs out the last sample is returned, settled or
// not.
std::set<std::string> settled_subscriptions(const FaultScript& faults, int connection, std::chrono::milliseconds apart,
                                            std::chrono::milliseconds limit) {
    std::set<std::string> channels = faults.subscriptions(connection);
    // The time is checked before each sleep, so the call can overrun `limit` by about one `apart`.
    // A limit of zero returns the first sample.
    for (const auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(apart);
        std::set<std::string> now = faults.subscriptions(connection);
        const bool still = !now.empty() && now == channels;
        channels = std::move(now);
        if (still) break;
    }
    return channels;
}

}  // namespace velmar::test_support
