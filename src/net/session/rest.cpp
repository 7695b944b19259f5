/*
 * Carries out REST requests on a fixed set of worker threads, each making one blocking libcurl
 * transfer at a time. A submitted request waits in a queue by priority until a worker takes it,
 * performs it, runs its finish step and posts the completion, and the owner collects completions
 * with take_replies(). With a gate, the transfer pauses between headers and body until a slot is
 * free, and the slot stays taken until the owner collects. Pool and workers share one State, with
 * separate locks for the queues, the completed list and the wake hook.
 */
#include "net/session/rest.hpp"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/thread_name.hpp"
#include "base/thread_yard.hpp"
#include "net/protocol/rest/paths.hpp"
#include "net/session/curl_library.hpp"
#include "net/session/gate.hpp"
#include "net/session/trust_store.hpp"
#include "net/session/text.hpp"
#include "net/session/url.hpp"

namespace velmar::session {
namespace {
constexpr std::string_view kRestLog = "auth::rest";
constexpr std::string_view kShutDown = "client shut down";

using SteadyClock = std::chrono::steady_clock;

// Rounds down to whole milliseconds: 2.9 ms gives 2. Zero and negative spans give 0, and spans too
// long for 32 bits give the largest value instead of wrapping.
std::uint32_t saturating_ms(SteadyClock::duration duration) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    if (ms <= 0) return 0;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::uint32_t>::max()));
}

std::expected<std::string, std::string> gzip_encode(std::string_view text) {
    z_stream stream{};
    // 15 is the largest window, and the added 16 asks zlib for a gzip header and trailer in place
    // of its own format.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::unexpected(std::string(stream.msg ? stream.msg : "deflateInit2 failed"));
    std::string out;
    // Room for the worst case up front lets one deflate call with Z_FINISH do the whole job, so no
    // loop is needed.
    out.resize(deflateBound(&stream, static_cast<uLong>(text.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    const std::string error = stream.msg ? stream.msg : "deflate did not finish";
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Only Z_STREAM_END means that the whole stream was written. The text prepared above is filled
    // in on success too and matters only here.
    if (rc != Z_STREAM_END) return std::unexpected(error);
    return out;
}

struct QueuedItem {
    RestRequest request;
    RestId id;
    FinishStep finish;
    SteadyClock::time_point submitted;
};

using AbandonFlag = std::shared_ptr<std::atomic<bool>>;

// Keeping the permit beside the completion holds the gate's slot for as long as the reply sits in
// the completed list.
struct Posted {
    RestCompletion completion;
    AdmissionPermit permit;
};
}  // namespace

// Owned jointly by the pool and its worker threads, so a worker that outlasts the pool object
// still has valid state.
struct RestPool::State {
    RestConfig config;
    std::shared_ptr<ResponseGate> gate;
    std::atomic<std::uint64_t> next_id{1};
    // Set under queue_lock, so a worker cannot test it, miss the notification and then sleep for
    // good.
    std::atomic<bool> closed{false};
    std::atomic<bool> aborting{false};  // the owner is going: transfers stop, nothing more is posted

    // Guards both the queues and `running`. A request moves from one to the other in a single
    // hold, so abandon() cannot look between the two.
    std::mutex queue_lock;
    std::condition_variable queue_changed;
    std::deque<QueuedItem> queues[3];  // by RestPriority
    std::vector<std::pair<RestId, AbandonFlag>> running;  // requests a worker has taken

    std::mutex completed_lock;
    std::vector<Posted> completed;

    // Held while the hook runs. Once set_notify() returns, the former hook is no longer running,
    // and for the same reason a hook must not call set_notify() itself.
    std::mutex hook_lock;
    WakeHook hook;

    // Wakes the owner only when the list goes from empty to filled: three replies posted before
    // the owner looks cause one call. This relies on take_replies() emptying the whole list. The
    // hook runs on the posting thread, after completed_lock is released, so it may take replies
    // itself.
    void post(Posted posted) {
        bool was_empty;
        {
            std::lock_guard guard(completed_lock);
            was_empty = completed.empty();
            completed.push_back(std::move(posted));
        }
        if (was_empty) {
            std::lock_guard guard(hook_lock);
            if (hook) hook();
        }
    }
};

namespace {
// One transfer's progress as curl's callbacks see it.
struct Transfer {
    // Borrowed, like `abandoned`: the worker's own shared pointers keep both targets alive during
    // the transfer.
    RestPool::State* state = nullptr;
    const std::atomic<bool>* abandoned = nullptr;
    // Limits the wait for admission, which happens inside a curl callback where curl's own timeout
    // cannot step in.
    SteadyClock::time_point deadline;
    bool binary = false;
    std::uint16_t status = 0;
    // Tells a failure before the reply's headers were complete from one while reading the body,
    // which is worded differently.
    bool headers_done = false;
    bool admission_failed = false;
    std::string admission_error;
    AdmissionPermit permit;
    SteadyClock::duration admission_time{};
    std::string body;
    bool too_large = false;
};

// Admission happens once the final header block ended, before any body byte is taken.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // Each header block opens with a status line, so a later block replaces the status of an
    // earlier one. In "HTTP/1.1 200 OK" the space is at index 8 and the digits at 9 to 11.
    if (line.starts_with("HTTP/")) {
        const std::size_t space = line.find(' ');
        if (space != std::string_view::npos && line.size() >= space + 4) {
            unsigned status = 0;
            for (std::size_t i = space + 1; i < space + 4; ++i) status = status * 10 + static_cast<unsigned>(line[i] - '0');
            transfer.status = static_cast<std::uint16_t>(status);
        }
        return line.size();
    }
    // The blank line ends a block. After an interim reply such as 100 the status is below 200, so
    // no slot is taken until the final block ends.
    if ((line == "\r\n" || line == "\n") && transfer.status >= 200) {
        transfer.headers_done = true;
        if (transfer.state->gate) {
            const auto began = SteadyClock::now();
            // Blocks this worker inside the transfer, leaving the body unread on the connection. A
            // free slot, the request's deadline or a closing gate ends the wait.
            auto permit = transfer.state->gate->admit(transfer.deadline);
            transfer.admission_time = SteadyClock::now() - began;
            if (!permit) {
                transfer.admission_failed = true;
                transfer.admission_error = std::move(permit.error());
                return 0;  // aborts the transfer: the body is not read
            }
            transfer.permit = std::move(*permit);
        }
    }
    return line.size();
}

// Curl asks at least about once a second, also while a transfer waits on a silent server.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& transfer = *static_cast<Transfer*>(user);
    // A nonzero answer makes curl abort the transfer.
    return transfer.state->aborting.load() || transfer.abandoned->load() ? 1 : 0;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (transfer.abandoned->load()) return 0;
    // Curl has already unpacked a gzip reply here, so the limit counts decoded bytes and a small
    // compressed body cannot grow past it. A body of exactly the limit is accepted.
    if (transfer.body.size() + length > kMaxBodyBytes) {
        transfer.too_large = true;
        return 0;
    }
    transfer.body.append(data, length);
    return length;
}

// Lives on one thread and keeps one curl handle for its whole life, so connections can be reused
// from request to request. If the library or the handle is not available the worker still runs and
// answers each request with a failure.
class Worker {
public:
    explicit Worker(std::shared_ptr<RestPool::State> state)
        : state_(std::move(state)), http_(curl_library()), curl_(http_ ? (*http_)->easy_init() : nullptr) {}
    ~Worker() {
        // Runs before the members are destroyed, so trust_ still exists while curl lets go of its
        // connections.
        if (curl_) (*http_)->easy_cleanup(curl_);
    }

    void run() {
        lower_thread_priority();
        for (;;) {
            std::optional<QueuedItem> item = take();
            if (!item) return;
            const auto taken = SteadyClock::now();
            Posted posted;
            posted.completion.id = item->id;
            posted.completion.queued_ms = saturating_ms(taken - item->submitted);
            RestReply reply = exchange(item->request, taken, posted);
            // The owner is going away, so the reply is dropped before the finish step; a permit in
            // `posted` is released with it.
            if (state_->aborting.load()) return;
            // Unregistered before the finish step, so abandon() answers false once a reply exists.
            if (!stop_running(item->id)) continue;
            // Time in the gate is taken out: 900 ms since the take with 300 ms of admission is
            // reported as 600.
            posted.completion.wire_ms = saturating_ms(SteadyClock::now() - taken - std::chrono::milliseconds(posted.completion.admission_ms));
            finish(std::move(reply), std::move(item->finish), posted.completion);
            state_->post(std::move(posted));
        }
    }

private:
    std::optional<QueuedItem> take() {
        std::unique_lock guard(state_->queue_lock);
        for (;;) {
            // Tested before the queues, so no queued request is started after shutdown.
            if (state_->closed.load()) return std::nullopt;
            // The highest priority number goes first, and requests within one queue keep their
            // order of submission.
            for (int priority = 2; priority >= 0; --priority) {
                auto& queue = state_->queues[priority];
                if (!queue.empty()) {
                    QueuedItem item = std::move(queue.front());
                    queue.pop_front();
                    // A fresh flag for each request, so a late abandon of the previous one cannot
                    // stop this one.
                    abandoned_ = std::make_shared<std::atomic<bool>>(false);
                    state_->running.emplace_back(item.id, abandoned_);
                    return item;
                }
            }
            // A wake proves nothing by itself: another worker may have taken the item, so the loop
            // looks again.
            state_->queue_changed.wait(guard);
        }
    }

    // False when the request was abandoned while it ran.
    bool stop_running(RestId id) {
        // Erasing the entry and reading the flag in one hold settles the race with abandon():
        // either its flag is seen here, or it no longer finds the request and answers false.
        std::lock_guard guard(state_->queue_lock);
        std::erase_if(state_->running, [id](const auto& entry) { return entry.first == id; });
        return !abandoned_->load();
    }

    RestReply exchange(const RestRequest& request, SteadyClock::time_point taken, Posted& posted) {
        if (!http_) return {RestReply::Failed{"could not load the HTTP library: " + http_.error()}};
        if (curl_ == nullptr) return {RestReply::Failed{"could not create an HTTP handle"}};
        const CurlLibrary& http = **http_;
        const RestConfig& config = state_->config;
        const std::chrono::milliseconds timeout = request.timeout.value_or(config.timeout);
        // Curl does not copy the body it is given, so this has to live until the transfer ends.
        std::optional<std::string> compressed;
        if (request.body) {
            auto encoded = gzip_encode(*request.body);
            if (!encoded) return {RestReply::Failed{"gzip encode failed: " + encoded.error()}};
            compressed = std::move(*encoded);
        }

        // Clears the options of the previous request, among them its pointers to that call's
        // locals, but keeps open connections for reuse.
        http.easy_reset(curl_);
        const std::string address = request_address(config.base, request);
        http.easy_setopt(curl_, CURLOPT_URL, address.c_str());
        // Stops curl from using signals for its timeouts, which is not workable with several
        // threads.
        http.easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        http.easy_setopt(curl_, CURLOPT_USERAGENT, std::string(kUserAgent).c_str());
        // A redirect comes back as an ordinary reply with its 3xx status.
        http.easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
        // At least 1, because curl takes 0 as no timeout at all.
        http.easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(timeout.count(), 1)));
        // Curl asks for gzip and unpacks it as well, so the body callback sees plain bytes.
        http.easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "gzip");
        http.easy_setopt(curl_, CURLOPT_MAXCONNECTS, static_cast<long>(std::max<std::size_t>(config.workers, 1)));
        http.easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        // Kept in a member and not a local, because the handle may refer to it beyond this call.
        // Replaced after the reset, when the options no longer point at the old one.
        trust_ = platform_trust(config.extra_ca_file);
        apply_trust(http, curl_, trust_);
        char error_text[CURL_ERROR_SIZE] = {};
        http.easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_text);

        curl_slist* headers = nullptr;
        headers = http.slist_append(headers, "Content-Type: application/json");
        // The token is read per request, so a credential stored by the session applies at once.
        if (config.token) {
            if (const std::optional<std::string> token = config.token())
                headers = http.slist_append(headers, ("Authorization: Bearer " + *token).c_str());
        }
        // An empty value removes the header. Otherwise curl may announce a larger body with
        // "Expect: 100-continue" and wait for an answer before sending it.
        headers = http.slist_append(headers, "Expect:");
        if (compressed) headers = http.slist_append(headers, "Content-Encoding: gzip");
        http.easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);

        const std::string method(method_text(request.method));
        // A write goes out on a connection of its own: on a kept connection the server closed
        // without answering, the HTTP client would send the request again by itself, and a save
        // or create sent twice can be carried out twice. Reads may still reuse connections.
        if (request.method != RestMethod::kGet) http.easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
        // A GET that carries a body cannot use curl's plain GET mode; it is sent with the body
        // options and its method name put back to "GET".
        if (request.method == RestMethod::kGet && !compressed) {
            http.easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
        } else {
            http.easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (compressed || request.method != RestMethod::kGet) {
                // The length is given explicitly because gzip data holds zero bytes, at which curl
                // would otherwise stop counting. A write without a body sends a length of 0.
                http.easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(compressed ? compressed->size() : 0));
                http.easy_setopt(curl_, CURLOPT_POSTFIELDS, compressed ? compressed->data() : "");
            }
        }

        Transfer transfer;
        transfer.state = state_.get();
        transfer.abandoned = abandoned_.get();
        transfer.deadline = taken + timeout;
        transfer.binary = request.binary;
        http.easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &on_header);
        http.easy_setopt(curl_, CURLOPT_HEADERDATA, &transfer);
        http.easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &on_body);
        http.easy_setopt(curl_, CURLOPT_WRITEDATA, &transfer);
        http.easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &on_progress);
        http.easy_setopt(curl_, CURLOPT_XFERINFODATA, &transfer);
        // Curl calls the progress function only when this is off, and stopping a transfer depends
        // on that function.
        http.easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);

        const CURLcode rc = http.easy_perform(curl_);
        // Curl uses the list without copying it, so it can be freed only after the transfer.
        http.slist_free_all(headers);
        // The handle outlives this call but the buffer does not.
        http.easy_setopt(curl_, CURLOPT_ERRORBUFFER, nullptr);
        posted.completion.admission_ms = saturating_ms(transfer.admission_time);
        // Moved out before the failure checks, so a reply that fails after admission also keeps
        // its slot until it is collected or dropped.
        posted.permit = std::move(transfer.permit);

        const std::string curl_text = error_text[0] != '\0' ? std::string(error_text) : std::string(http.easy_strerror(rc));
        // The callbacks' own reasons come before curl's result, which would call these cases no
        // more than a failed write.
        if (transfer.admission_failed) return {RestReply::Failed{std::move(transfer.admission_error)}};
        if (transfer.too_large)
            return {RestReply::Failed{fmt::format("response body exceeded {} bytes", kMaxBodyBytes)}};
        if (rc != CURLE_OK) {
            if (!transfer.headers_done) return {RestReply::Failed{curl_text}};
            return {RestReply::Failed{"read failed: " + curl_text}};
        }
        long status = 0;
        http.easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        const auto code = static_cast<std::uint16_t>(status);
        if (request.binary)
            return {RestReply::Binary{code, std::vector<std::uint8_t>(transfer.body.begin(), transfer.body.end())}};
        // Text replies promise valid UTF-8 to whoever reads them; a binary request has already
        // returned its bytes unchecked.
        if (!is_valid_utf8(transfer.body)) return {RestReply::Failed{"read failed: stream did not contain valid UTF-8"}};
        return {RestReply::Reply{code, std::move(transfer.body)}};
    }

    void finish(RestReply reply, FinishStep step, RestCompletion& completion) {
        const auto began = SteadyClock::now();
        // Without a step the whole reply goes to the owner, and decode_ms is left as it was.
        if (!step) {
            completion.reply = std::move(reply);
            return;
        }
        // The step takes the body; the completion keeps the variant and status.
        if (const auto* failed = reply.failed()) completion.reply = {*failed};
        else if (const auto* text = std::get_if<RestReply::Reply>(&reply.value)) completion.reply = {RestReply::Reply{text->status, {}}};
        else completion.reply = {RestReply::Binary{std::get<RestReply::Binary>(reply.value).status, {}}};
        // An exception leaving the thread function would end the program. Caught here, it costs
        // only the payload, and the completion is still posted so that the owner is not left
        // waiting for this id.
        try {
            completion.payload = step(std::move(reply));
        } catch (...) {
            report_caught_panic(std::current_exception());
            log::error(kRestLog, "[auth/rest] the finish step for {} panicked; the reply drains without its payload", completion.id);
            completion.payload = Payload{};
        }
        completion.decode_ms = saturating_ms(SteadyClock::now() - began);
    }

    std::shared_ptr<RestPool::State> state_;
    // Declared before curl_, because members are set up in this order and curl_ is created through
    // it.
    std::expected<const CurlLibrary*, std::string> http_;
    CURL* curl_;
    TrustStore trust_;  // of the request in hand: libcurl's context callback reads it
    AbandonFlag abandoned_;  // of the request in hand
};

// Builds the shared state, starts the threads and hands both to `make`. The callers' lambdas are
// written inside RestPool's members, so they may use its constructors, which this free function
// might not.
RestPool start_pool(RestConfig config, std::shared_ptr<ResponseGate> gate, auto make) {
    // Loaded here, before the workers start, so that their first requests do not wait for it.
    (void)curl_library();
    auto state = std::make_shared<RestPool::State>();
    state->config = std::move(config);
    state->gate = std::move(gate);
    // A configured count of 0 still gives one worker; otherwise submitted requests would wait
    // forever.
    const std::size_t count = std::max<std::size_t>(state->config.workers, 1);
    std::vector<std::thread> workers;
    workers.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        try {
            // Each thread holds its own reference to the state and does not depend on the RestPool
            // object, which can be moved while the threads run.
            workers.emplace_back([state, index] {
                set_current_thread_name(fmt::format("auth-rest-{}", index));
                Worker(state).run();
            });
        } catch (const std::system_error&) {
            panic("spawn auth-rest worker");
        }
    }
    return make(std::move(state), std::move(workers));
}
}  // namespace

std::string_view method_text(RestMethod method) noexcept {
    switch (method) {
        case RestMethod::kGet: return "GET";
        case RestMethod::kPost: return "POST";
        case RestMethod::kPut: return "PUT";
        case RestMethod::kPatch: return "PATCH";
        case RestMethod::kDelete: return "DELETE";
    }
    // Reached only by a value outside the enumeration.
    return "GET";
}

std::optional<std::uint16_t> RestReply::status() const noexcept {
    if (const auto* text = std::get_if<Reply>(&value)) return text->status;
    if (const auto* bytes = std::get_if<Binary>(&value)) return bytes->status;
    return std::nullopt;
}

std::expected<RestConfig, IdentityError> RestConfig::create(std::string base, std::string_view environment) {
    auto path = secret_file_path(environment);
    if (!path) return std::unexpected(std::move(path.error()));
    RestConfig config;
    config.base = std::move(base);
    // The file is read at each call and not once here, and a failed or empty read means that the
    // request goes out without an Authorization header.
    config.token = [path = std::move(*path)] { return identity_token(path); };
    return config;
}

// Joins base and path as they stand and encodes only the query pairs: (a, "1") and (b, "2") append
// "?a=1&b=2". The path must not hold a '?' of its own when there are pairs, since the first pair
// adds one.
std::string request_address(std::string_view base, const RestRequest& request) {
    std::string address(base);
    address += request.path;
    char separator = '?';
    for (const auto& [key, value] : request.query_pairs) {
        address += separator;
        separator = '&';
        protocol::append_percent_encoded(address, key);
        address += '=';
        protocol::append_percent_encoded(address, value);
    }
    return address;
}

RestPool RestPool::start(RestConfig config, std::size_t limit) {
    return start_pool(std::move(config), ResponseGate::create(limit), [](auto state, auto workers) { return RestPool(std::move(state), std::move(workers)); });
}

// With no gate on_header takes no permit, so the number of replies being read is bounded only by
// the number of workers.
RestPool RestPool::start_ungated(RestConfig config) {
    return start_pool(std::move(config), nullptr, [](auto state, auto workers) { return RestPool(std::move(state), std::move(workers)); });
}

RestPool::RestPool(RestPool&&) noexcept = default;
RestPool& RestPool::operator=(RestPool&& other) noexcept {
    if (this != &other) {
        // The pool being replaced is stopped and joined first, because overwriting joinable
        // threads would end the program. The assignment can therefore block until those workers
        // finish.
        stop_and_join();
        state_ = std::move(other.state_);
        workers_ = std::move(other.workers_);
    }
    return *this;
}
RestPool::~RestPool() { stop_and_join(); }

void RestPool::stop_and_join() {
    // A pool that was moved from has no state, and its destruction ends here.
    if (!state_) return;
    // Set before shutdown() closes the gate, so a worker released from admission already sees it
    // and leaves without running the finish step.
    state_->aborting.store(true);
    shutdown();
    // Dropped from one of its own workers (the owner's last reference went in a wake hook): that
    // worker ends on its own after this pass, and the process joins it on the way out.
    const std::thread::id self = std::this_thread::get_id();
    for (std::thread& worker : workers_) {
        if (worker.get_id() == self) join_at_exit(std::move(worker));
        else worker.join();
    }
    workers_.clear();
}

RestId RestPool::submit(RestRequest request) { return submit_with_finish(std::move(request), FinishStep{}); }

RestId RestPool::submit_with_finish(RestRequest request, FinishStep finish) {
    // Taken before the closed check, so a refused request also has an id under which its failure
    // arrives.
    const RestId id{state_->next_id.fetch_add(1)};
    {
        std::lock_guard guard(state_->queue_lock);
        if (!state_->closed.load()) {
            // Read before the request is moved into the queue. The min() below keeps an
            // out-of-range value inside the three queues.
            const auto priority = static_cast<std::size_t>(request.priority);
            state_->queues[std::min<std::size_t>(priority, 2)].push_back(
                QueuedItem{std::move(request), id, std::move(finish), SteadyClock::now()});
            state_->queue_changed.notify_one();
            return id;
        }
    }
    // The refusal travels as a normal completion, so callers have one path for failures. It is
    // posted after queue_lock is released, and the wake hook can run on this thread before submit
    // returns the id.
    Posted refused;
    refused.completion.id = id;
    refused.completion.reply = {RestReply::Failed{std::string(kShutDown)}};
    state_->post(std::move(refused));
    return id;
}

std::vector<RestCompletion> RestPool::take_replies() {
    std::vector<Posted> taken;
    {
        std::lock_guard guard(state_->completed_lock);
        // The swap keeps the lock short and empties the list, which makes the next post call the
        // hook again.
        taken.swap(state_->completed);
    }
    std::vector<RestCompletion> out;
    out.reserve(taken.size());
    for (Posted& posted : taken) out.push_back(std::move(posted.completion));
    taken.clear();  // releases the permits before the owner sees the completions
    return out;
}

// True means that no completion will come for this id. A queued request is removed at once; a
// running one is only flagged, and its worker stops at curl's next callback. False covers an
// unknown id as well as a request whose reply already exists.
bool RestPool::abandon(RestId id) {
    std::lock_guard guard(state_->queue_lock);
    for (auto& queue : state_->queues) {
        const auto queued = std::find_if(queue.begin(), queue.end(), [id](const QueuedItem& item) { return item.id == id; });
        if (queued != queue.end()) {
            queue.erase(queued);
            return true;
        }
    }
    for (const auto& [running_id, flag] : state_->running) {
        if (running_id == id) {
            flag->store(true);
            return true;
        }
    }
    return false;
}

void RestPool::set_notify(WakeHook hook) {
    // Declared before the guard so that it is destroyed after the unlock: whatever the old hook
    // owned is released outside hook_lock.
    WakeHook previous;
    std::lock_guard guard(state_->hook_lock);
    previous = std::exchange(state_->hook, std::move(hook));
}

// Refuses new requests and wakes idle workers so that they end. Transfers already running go on
// and still post their replies.
void RestPool::shutdown() {
    if (!state_) return;
    std::lock_guard guard(state_->queue_lock);
    state_->closed.store(true);
    state_->queue_changed.notify_all();
    // Workers held in admission do not wait on the queue, so they need this separate wake; their
    // requests fail with the gate's shut-down text.
    if (state_->gate) state_->gate->close();
}

std::size_t RestPool::waiting_for_admission() const {
    return state_ && state_->gate ? state_->gate->waiting() : 0;
}

// Applies to the calling thread, so a worker calls it first thing in run(). The result is ignored:
// if the system refuses, the thread works on at its former priority.
void lower_thread_priority() {
    // A Linux thread's nice value is its own; 5 sits below the frame thread's 0.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, 5);
}

}  // namespace velmar::session
