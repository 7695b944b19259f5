#pragma once
// REST without blocking the frame thread: a service hands the pool a finished `RestRequest` and
// gets a `RestId` at once; "auth-rest-N" workers send it (gzip body, bearer token, user agent),
// read the reply, run the caller's finish step (typically the JSON decode) and park the result;
// the owner's pump takes every completion in one call.
//
//   auto pool = session::RestPool::start_ungated(config);
//   pool.set_notify([proxy] { proxy.post("rest"); });
//   const session::RestId id = pool.submit_with_finish(
//       session::RestRequest{.method = session::RestMethod::kGet, .path = "/api/assets"}.query("filter", "DASHBOARD"),
//       [](session::RestReply reply) { return session::Payload::of(decode(reply)); });
//   for (session::RestCompletion& done : pool.take_replies()) ...;   // frame thread, at the pump
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/core.h>

#include "net/session/identity.hpp"

namespace velmar::session {

using WakeHook = std::function<void()>;
// The bearer token for one request; nothing sends the request without "Authorization".
using TokenSource = std::function<std::optional<std::string>()>;

enum class RestMethod : std::uint8_t { kGet = 0, kPost, kPut, kPatch, kDelete };
enum class RestPriority : std::uint8_t { kLow = 0, kNormal, kHigh };
std::string_view method_text(RestMethod method) noexcept;

// A job number, unique within its pool, counting from 1.
struct RestId {
    std::uint64_t value = 0;
    auto operator<=>(const RestId&) const = default;
};

inline constexpr std::uint64_t kMaxBodyBytes = 67'108'864;  // 64 MiB
inline constexpr std::chrono::milliseconds kDefaultRestTimeout{30'000};

struct RestConfig {
    std::string base;  // scheme, host and port; paths are appended as they are
    std::chrono::milliseconds timeout = kDefaultRestTimeout;
    TokenSource token;
    std::size_t workers = 3;  // 0 starts one
    // A private authority's certificates (PEM) trusted besides the platform's store
    // (VELMAR_CA_FILE); empty without one. The socket reads the same (trust_store.hpp).
    std::filesystem::path extra_ca_file;

    // Resolves the identity file of the environment (creating it when missing); the token
    // source reads it on every request.
    static std::expected<RestConfig, IdentityError> create(std::string base, std::string_view environment);
};

struct RestRequest {
    RestMethod method = RestMethod::kGet;
    std::string path;  // begins with "/"
    std::vector<std::pair<std::string, std::string>> query_pairs;
    std::optional<std::string> body;  // JSON, sent gzip-compressed
    std::optional<std::chrono::milliseconds> timeout;  // replaces the pool's
    bool binary = false;  // read the reply as bytes
    RestPriority priority = RestPriority::kNormal;

    RestRequest& query(std::string_view key, std::string_view value) & {
        query_pairs.emplace_back(key, value);
        return *this;
    }
    RestRequest&& query(std::string_view key, std::string_view value) && {
        query_pairs.emplace_back(key, value);
        return std::move(*this);
    }
};

// base + path, then "?k=v&k=v" with every byte but letters, digits and "-._~" percent-encoded.
std::string request_address(std::string_view base, const RestRequest& request);

struct RestTextReply {
    std::uint16_t status = 0;
    std::string body;
    bool operator==(const RestTextReply&) const = default;
};
struct RestBinaryReply {
    std::uint16_t status = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const RestBinaryReply&) const = default;
};
struct RestFailure {
    std::string text;
    bool operator==(const RestFailure&) const = default;
};

struct RestReply {
    using Reply = RestTextReply;     // a text request got an answer, whatever its status
    using Binary = RestBinaryReply;  // a binary request got an answer
    using Failed = RestFailure;      // no usable answer
    std::variant<Reply, Binary, Failed> value;

    std::optional<std::uint16_t> status() const noexcept;
    const Failed* failed() const noexcept { return std::get_if<Failed>(&value); }
    bool operator==(const RestReply&) const = default;
};

// What a finish step leaves with its completion: any one value, moved in, asked for by type.
class Payload {
public:
    Payload() = default;
    template <class T>
    static Payload of(T value) {
        Payload payload;
        payload.held_ = std::make_unique<Holder<T>>(std::move(value));
        return payload;
    }
    explicit operator bool() const noexcept { return held_ != nullptr; }
    template <class T>
    T* get() noexcept {
        if (!held_ || held_->type() != typeid(T)) return nullptr;
        return &static_cast<Holder<T>*>(held_.get())->value;
    }

private:
    struct Base {
        virtual ~Base() = default;
        virtual const std::type_info& type() const noexcept = 0;
    };
    template <class T>
    struct Holder final : Base {
        explicit Holder(T held) : value(std::move(held)) {}
        const std::type_info& type() const noexcept override { return typeid(T); }
        T value;
    };
    std::unique_ptr<Base> held_;
};

// Runs on the worker after the body was read; an empty Payload means none.
using FinishStep = std::move_only_function<Payload(RestReply)>;

struct RestCompletion {
    RestId id;
    RestReply reply;  // a body handed to the finish step is left empty here
    Payload payload;
    std::uint32_t queued_ms = 0;     // submission until a worker took it
    std::uint32_t wire_ms = 0;       // the exchange, less the admission wait
    std::uint32_t admission_ms = 0;  // waiting at the response gate
    std::uint32_t decode_ms = 0;     // the finish step
};

class RestPool {
public:
    // With a response gate of `limit` (at least 1) slots.
    static RestPool start(RestConfig config, std::size_t limit);
    static RestPool start_ungated(RestConfig config);

    RestPool(RestPool&&) noexcept;
    RestPool& operator=(RestPool&&) noexcept;
    // Shuts the pool down, aborts the transfers in flight (their completions are dropped) and
    // joins the workers.
    ~RestPool();

    // Any thread. After shutdown the id's completion is Failed "client shut down".
    RestId submit(RestRequest request);
    RestId submit_with_finish(RestRequest request, FinishStep finish);
    // Gives up a request whose answer nobody wants any more: a queued one is dropped unsent, one in
    // progress has its transfer aborted within about a second, so it stops holding a worker.
    // Neither posts a completion. False when the request already completed (or is unknown).
    bool abandon(RestId id);
    // Every completion posted since the last call, in posting order; their permits are released.
    std::vector<RestCompletion> take_replies();
    // Called on a worker when the completed list stops being empty; the last one installed wins.
    void set_notify(WakeHook hook);
    // Idle workers end; one mid-request finishes and posts it; queued requests are dropped unsent.
    void shutdown();
    // Replies past their headers and held at the response gate for a free slot now (0 ungated).
    std::size_t waiting_for_admission() const;

    struct State;

private:
    RestPool(std::shared_ptr<State> state, std::vector<std::thread> workers)
        : state_(std::move(state)), workers_(std::move(workers)) {}
    void stop_and_join();
    std::shared_ptr<State> state_;
    std::vector<std::thread> workers_;
};

// Below-normal scheduling priority for the calling thread.
void lower_thread_priority();

}  // namespace velmar::session

template <>
struct fmt::formatter<velmar::session::RestId> : fmt::formatter<std::string_view> {
    auto format(const velmar::session::RestId& id, format_context& ctx) const {
        return fmt::format_to(ctx.out(), "RestId({})", id.value);
    }
};
