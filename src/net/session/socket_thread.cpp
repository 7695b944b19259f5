// The "auth-socket" thread: connect, sign in, read, write, heartbeat, give up and reconnect.
// Asio runs on this thread only; every operation is started and then driven to completion (or
// to its time limit) by this loop, and one read stays pending across passes so that a pass's
// 200 ms read limit never leaves a half-read frame behind.
#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <functional>
#include <vector>
#include <thread>
#include <vector>
#include <variant>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/thread_name.hpp"
#include "net/session/name_look_up.hpp"
#include "net/session/session_state.hpp"
#include "net/session/text.hpp"
#include "net/session/trust_store.hpp"
#include "net/session/url.hpp"

namespace velmar::session {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view kSocketLog = "auth";
// Bounds the closing handshake, so a peer that never answers the close frame cannot hold up the
// end of the thread for longer.
constexpr std::chrono::seconds kCloseLimit{2};
// Redirects 0, 1 and 2 are followed and a fourth is logged as a refusal, so one attempt makes at
// most four tries.
constexpr int kMaxRedirects = 3;

using PlainSocket = websocket::stream<tcp::socket>;
using TlsSocket = websocket::stream<ssl::stream<tcp::socket>>;

std::int64_t ms_since(SteadyClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// How one try at a connection ended.
enum class Outcome : std::uint8_t {
    kEnd,           // closing: the thread ends
    kFailedBefore,  // no connection was made
    kGaveUp,        // an open connection was given up (Disconnected pushed)
    kConnected,     // upgraded and ready to sign in
};
// A declined upgrade that names another location. The reason and body travel along only for the
// log line written when the redirect limit is reached.
struct Redirected {
    unsigned status = 0;
    std::string reason;
    std::string body;
    std::string location;
};

// Owns all that one session's thread needs across connections. run() makes the attempts,
// try_connection() holds the socket of one try, connect() brings it up to the WebSocket upgrade,
// and serve() runs it until it is closed or given up.
class SocketThread {
public:
    // The trust settings sit on the shared TLS context, so they apply to each TLS socket made from
    // it. Checking the certificate against the host name depends on the URL and is added in
    // connect().
    explicit SocketThread(std::shared_ptr<SessionState> state) : state_(std::move(state)) {
        apply_trust(tls_.native_handle(), platform_trust(state_->config.extra_ca_file));
        tls_.set_verify_mode(ssl::verify_peer);
    }
    SocketThread(const SocketThread&) = delete;
    SocketThread& operator=(const SocketThread&) = delete;
    // The openers started by this session end with it: an opener only starts the browser.
    ~SocketThread() {
        // A std::thread destroyed while still joinable terminates the process, so each opener is
        // joined here; a slow opener therefore delays the end of the session thread.
        for (std::thread& opener : openers_) opener.join();
    }

    void run() {
        const AuthConfig& config = state_->config;
        for (;;) {
            if (state_->closing.load()) return;
            log::info(kSocketLog, "auth: connecting to {}...", config.endpoint);
            // Each attempt starts again from the configured endpoint, so a redirect followed in
            // one attempt does not carry over to the next.
            auto url = parse_url(config.endpoint);
            if (url && url->scheme != "ws" && url->scheme != "wss")
                url = std::unexpected("unsupported scheme \"" + url->scheme + "\"");
            if (!url) {
                log::warn(kSocketLog, "auth: bad url {}: {}", config.endpoint, url.error());
                // A bad URL waits and tries again like a failed connection, but is not counted as
                // an attempt and pushes no Reconnecting event.
                if (state_->wait_closed_for(config.reconnect_delay)) return;
                continue;
            }
            const Outcome outcome = connect_following_redirects(*url);
            // The second test covers a close that arrived while the connection was failing;
            // without it a Reconnecting event would still be pushed during shutdown.
            if (outcome == Outcome::kEnd || state_->closing.load()) return;
            // connect() sets the count back to zero once an upgrade succeeds. Three failures in a
            // row report 1, 2, 3; a connection that then opens and drops reports 1 again.
            ++attempt_;
            state_->push_event({SessionEvent::Reconnecting{attempt_}});
            log::info(kSocketLog, "auth: reconnecting, attempt {}", attempt_);
            // A close ends the wait: the owner's drop waits for this thread.
            if (state_->wait_closed_for(config.reconnect_delay)) return;
        }
    }

private:
    Outcome connect_following_redirects(Url url) {
        // The start time spans all redirects and feeds only the log. The connect limit, by
        // contrast, begins anew for each try: with a limit of 10 s, four tries could take up to 40
        // s.
        const auto started = SteadyClock::now();
        for (int redirects = 0;; ++redirects) {
            std::variant<Outcome, Redirected> result =
                url.tls() ? try_connection<TlsSocket>(url, started) : try_connection<PlainSocket>(url, started);
            // Anything but a redirect ends the attempt; only a Redirected result reaches the code
            // below.
            if (auto* outcome = std::get_if<Outcome>(&result)) return *outcome;
            Redirected& redirect = std::get<Redirected>(result);
            if (redirects == kMaxRedirects) {
                refused(redirect.status, redirect.reason, redirect.body);
                return Outcome::kFailedBefore;
            }
            auto next = resolve_location(url, redirect.location);
            if (!next) {
                log::warn(kSocketLog, "auth: connect failed: {}", next.error());
                return Outcome::kFailedBefore;
            }
            url = std::move(*next);
        }
    }

    // A redirect stays on the same host and never leaves TLS: the registration carries the
    // credential, which must not be sent in clear or to another server.
    static std::expected<Url, std::string> resolve_location(const Url& from, std::string_view location) {
        std::expected<Url, std::string> next;
        // Such a location replaces the target and keeps scheme, host and port: from wss on port
        // 8443, "/b" leads to "/b" on that same port. One that starts with "//" is also taken as a
        // path, so it cannot name another host.
        if (location.starts_with('/')) {
            next = from;
            next->target = std::string(location);
        } else {
            next = parse_url(location);
            if (!next) return std::unexpected("redirect to an unusable address: " + next.error());
        }
        // The HTTP names are mapped first so that the checks below deal with ws and wss alone.
        // Going from ws to wss is allowed; the reverse is refused.
        if (next->scheme == "https") next->scheme = "wss";
        if (next->scheme == "http") next->scheme = "ws";
        if (next->scheme != "ws" && next->scheme != "wss") return std::unexpected(std::string("redirect to an unsupported scheme refused"));
        if (from.tls() && !next->tls()) return std::unexpected(std::string("redirect that leaves TLS refused"));
        // Only the host text is compared; the port and the target may change.
        if (next->host != from.host) return std::unexpected(std::string("redirect to another host refused"));
        return next;
    }

    static void refused(unsigned status, std::string_view reason, std::string_view body) {
        // The body comes from the server and may be long or not valid UTF-8, so it is made
        // readable and cut to 300 characters for the log.
        const std::string readable = utf8_lossy(body);
        log::warn(kSocketLog, "auth: connect refused: HTTP {} {} -- {}", status, reason, first_chars(readable, 300));
    }

    // Drives one started operation to its end or to the limit; at the limit the socket is
    // closed, which ends the operation (and the connection).
    // With `until_closed` a close also ends it, checked once per read time-out.
    template <class Start>
    beast::error_code run_op(tcp::socket& socket, SteadyClock::duration limit, Start start,
                             const std::function<void()>& also_abort = {}, bool until_closed = false) {
        bool done = false;
        beast::error_code result;
        // The handler takes further arguments because the operations differ: a connect also passes
        // the endpoint, a write the byte count, a TLS handshake nothing more. It refers to locals
        // of this function, so the function must not return before the handler has run.
        start([&](beast::error_code ec, auto&&...) {
            result = ec;
            done = true;
        });
        const auto deadline = SteadyClock::now() + limit;
        while (!done) {
            // An io_context that ran out of work stays stopped and would return at once without
            // running anything, so it is restarted before each run.
            if (io_.stopped()) io_.restart();
            // The handler that runs here may belong to the pending read instead of this operation.
            // Its result is kept in read_ for serve(), and this loop goes on until its own
            // operation is done.
            io_.run_one_until(until_closed ? std::min(deadline, SteadyClock::now() + kReadTimeout) : deadline);
            const bool closing = until_closed && state_->closing.load();
            // An operation that completed just as the limit passed keeps its own result; only an
            // unfinished one is aborted.
            if (!done && (closing || SteadyClock::now() >= deadline)) {
                beast::error_code ignored;
                socket.close(ignored);
                if (also_abort) also_abort();
                // Closing the socket only asks for the abort. The handler still has to run,
                // because it writes to `done` and `result` on this stack frame.
                while (!done) {
                    if (io_.stopped()) io_.restart();
                    io_.run_one();
                }
                // The caller gets the reason for the abort, not the error that the closed socket
                // reported.
                return closing ? asio::error::operation_aborted : asio::error::timed_out;
            }
        }
        return result;
    }

    // Ends every operation still pending on the socket before the stream goes away.
    void drain(tcp::socket& socket) {
        // The close makes pending operations complete with an error, and run() returns once none
        // are left. The restart before it is needed in case the context had stopped; the one after
        // leaves it ready for the next connection.
        beast::error_code ignored;
        socket.close(ignored);
        io_.restart();
        io_.run();
        io_.restart();
    }

    template <class Socket>
    std::variant<Outcome, Redirected> try_connection(const Url& url, SteadyClock::time_point started) {
        // The socket lives only in this function, so every return below must come after drain();
        // otherwise a handler could run for a stream that no longer exists.
        Socket socket = make_socket<Socket>();
        tcp::socket& raw = beast::get_lowest_layer(socket);
        auto result = connect(socket, url, started);
        // A redirect and any outcome other than kConnected end the try here; only an upgraded
        // socket goes on to serve().
        if (!std::holds_alternative<Outcome>(result) || std::get<Outcome>(result) != Outcome::kConnected) {
            drain(raw);
            return result;
        }
        const Outcome outcome = serve(socket);
        drain(raw);
        return outcome;
    }

    template <class Socket>
    Socket make_socket() {
        if constexpr (std::is_same_v<Socket, TlsSocket>) return Socket(io_, tls_);
        else return Socket(io_);
    }

    template <class Socket>
    std::variant<Outcome, Redirected> connect(Socket& socket, const Url& url, SteadyClock::time_point started) {
        tcp::socket& raw = beast::get_lowest_layer(socket);
        // One deadline covers the look-up, TCP connect, TLS handshake and upgrade together. With a
        // limit of 10 s, a look-up of 4 s and a connect of 1 s leave 5 s for the rest.
        const auto deadline = SteadyClock::now() + state_->config.connect_limit;
        const auto left = [&] { return deadline - SteadyClock::now(); };
        std::vector<tcp::endpoint> targets;
        // Clear text goes to the loopback only, whatever a resolver answered for the name.
        const auto keep = [&](const tcp::endpoint& endpoint) {
            if (url.tls() || is_loopback_address(endpoint.data())) targets.push_back(endpoint);
        };
        beast::error_code ec;
        beast::error_code not_an_address;
        // The host is held without brackets, so an IPv6 literal parses here directly; the brackets
        // are added further down for the Host header.
        const asio::ip::address literal = asio::ip::make_address(url.host, not_an_address);
        if (!not_an_address) {
            // An address needs no look-up.
            keep(tcp::endpoint(literal, url.port));
        } else {
            // Not through the resolver of `io_`: its thread cannot be stopped, so an attempt (and
            // a close) would wait as long as getaddrinfo does, past the attempt's deadline.
            NameLookUps::Result found = look_ups_.wait(url.host, deadline, [&] { return state_->closing.load(); });
            // A close ends the thread without a log line, while a time-out or a failed look-up
            // counts as a failed attempt and is tried again later.
            if (found.ended == NameLookUps::Ended::kClosed) return Outcome::kEnd;
            if (found.ended == NameLookUps::Ended::kTimedOut) {
                log::warn(kSocketLog, "auth: connect failed: the look-up of {} took longer than {} ms", url.host,
                          state_->config.connect_limit.count());
                return Outcome::kFailedBefore;
            }
            if (!found.answer.error.empty()) {
                log::warn(kSocketLog, "auth: connect failed: {}", found.answer.error);
                return Outcome::kFailedBefore;
            }
            for (const std::string& text : found.answer.addresses) {
                beast::error_code unreadable;
                const asio::ip::address address = asio::ip::make_address(text, unreadable);
                // An address that cannot be read is skipped, and the others are still tried.
                if (!unreadable) keep(tcp::endpoint(address, url.port));
            }
        }
        if (!ec && targets.empty()) {
            log::warn(kSocketLog, "auth: connect refused: {} resolves to no loopback address and the URL is not TLS", url.host);
            return Outcome::kFailedBefore;
        }
        // The endpoints are tried in turn until one accepts, all within the time that is left. The
        // final `true` lets a close break off the connect instead of waiting for the deadline.
        if (!ec) ec = run_op(raw, left(), [&](auto handler) { asio::async_connect(raw, targets, handler); }, {}, true);
        if constexpr (std::is_same_v<Socket, TlsSocket>) {
            if (!ec) {
                auto& tls = socket.next_layer();
                beast::error_code not_an_address;
                (void)asio::ip::make_address(url.host, not_an_address);
                // Server names go in SNI; address literals may not.
                if (not_an_address && !SSL_set_tlsext_host_name(tls.native_handle(), url.host.c_str()))
                    ec = beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category());
                // verify_peer alone accepts a valid certificate issued for any name; this callback
                // ties it to the URL's host. It has to be installed before the handshake, which is
                // when it runs.
                tls.set_verify_callback(ssl::host_name_verification(url.host));
            }
            if (!ec) ec = run_op(raw, left(), [&](auto handler) { socket.next_layer().async_handshake(ssl::stream_base::client, handler); }, {}, true);
        }
        // A close aborts the operation with an error as well, so it is told apart first and not
        // logged as a failed connection.
        if (ec && state_->closing.load()) return Outcome::kEnd;
        if (ec) {
            log::warn(kSocketLog, "auth: connect failed: {}", ec.message());
            return Outcome::kFailedBefore;
        }
        // The decorator is applied while the upgrade request is built, so it must be set before
        // async_handshake.
        socket.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(http::field::user_agent, std::string(kUserAgent)); }));
        // Brackets keep the colons of an IPv6 address apart from the port, which is named only
        // when it is not the scheme's default. Host "::1" on port 8080 gives "[::1]:8080"; a named
        // host on 443 with TLS stays bare.
        std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
        if (url.port != (url.tls() ? 443 : 80)) host += ":" + std::to_string(url.port);
        websocket::response_type response;
        ec = run_op(raw, left(), [&](auto handler) { socket.async_handshake(response, host, url.target, handler); }, {}, true);
        if (ec && state_->closing.load()) return Outcome::kEnd;
        // Only a declined upgrade is a refusal: an answer that never came leaves the parser's
        // default status (200) in `response`, which the server never sent.
        if (ec == websocket::error::upgrade_declined) {
            const unsigned status = response.result_int();
            const auto location = response.find(http::field::location);
            // A 3xx answer without a Location header cannot be followed and is treated as a
            // refusal.
            if (status >= 300 && status < 400 && location != response.end())
                return Redirected{status, std::string(response.reason()), response.body(), std::string(location->value())};
            refused(status, std::string(response.reason()), response.body());
            return Outcome::kFailedBefore;
        }
        if (ec) {
            log::warn(kSocketLog, "auth: connect failed: {}", ec.message());
            return Outcome::kFailedBefore;
        }
        // The count restarts at the upgrade, not at sign-in, so a server that accepts connections
        // and then drops them shows attempt 1 each time.
        attempt_ = 0;
        // Frames are small and latency matters more than packing; keep-alive finds dead peers.
        raw.set_option(tcp::no_delay(true), ec);
        if (!ec) raw.set_option(asio::socket_base::keep_alive(true), ec);
        if (ec) {
            log::warn(kSocketLog, "auth: could not install session timeouts: {}; reconnecting", ec.message());
            // The upgrade had succeeded, so this ends as a connection given up, with its
            // Disconnected event, and not as a failed try.
            give_up();
            return Outcome::kGaveUp;
        }
        state_->connected.store(true);
        log::info(kSocketLog, "auth: connected in {} ms; loading stored credential", ms_since(started));
        return Outcome::kConnected;
    }

    void give_up() {
        // The flags are cleared and the queue is sorted out before the event is pushed, so whoever
        // handles Disconnected no longer sees the old connection as up.
        const SessionState::Unsent unsent = state_->mark_disconnected(true);
        if (unsent.carried > 0)
            log::warn(kSocketLog, "auth: {} queued frame(s) not sent; kept for the next sign-in", unsent.carried);
        if (unsent.follows > 0)
            log::info(kSocketLog, "auth: {} follow request(s) not sent; the services follow again on sign-in", unsent.follows);
        state_->push_event({SessionEvent::Disconnected{}});
    }

    template <class Socket>
    beast::error_code write_text(Socket& socket, std::string_view text) {
        // Marks the message as text, not binary. The view needs no copy because run_op returns
        // only after the write has ended; after a time-out the socket is closed, so callers give
        // up the connection on any error.
        socket.text(true);
        return run_op(beast::get_lowest_layer(socket), kWriteTimeout,
                      [&](auto handler) { socket.async_write(asio::buffer(text.data(), text.size()), handler); });
    }

    template <class Socket>
    Outcome serve(Socket& socket) {
        const auto load_started = SteadyClock::now();
        std::string credential;
        // The secret is read anew for each connection, so the one stored by the last Registration
        // is used. A failed load is not fatal: an empty credential is registered instead.
        if (auto loaded = load_session_secret(state_->config.identity_file)) credential = std::move(*loaded);
        else log::warn(kSocketLog, "auth: secret load failed ({}); registering empty", loaded.error());
        log::info(kSocketLog, "auth: credential loaded in {} ms; sending registration", ms_since(load_started));

        const auto send_started = SteadyClock::now();
        if (const beast::error_code ec = write_text(socket, write_registration_request(credential))) {
            log::warn(kSocketLog, "auth: registration send failed after {} ms: {}; reconnecting", ms_since(send_started), ec.message());
            give_up();
            return Outcome::kGaveUp;
        }
        credential.clear();
        const auto registration_sent_at = SteadyClock::now();
        const Clock& clock = *state_->config.clock;
        // The sign-in wait is measured on the configured clock, while the elapsed times in the log
        // come from the steady clock.
        const auto sign_in_wait_started = clock.now();
        log::info(kSocketLog, "auth: registration sent in {} ms; waiting up to {} ms for authentication response",
                  ms_since(send_started), state_->registration_wait.count());
        // Counted from the registration although heartbeats wait for sign-in: if signing in takes
        // longer than the interval, the first one goes out in the same pass.
        auto last_heartbeat_at = registration_sent_at;
        bool waiting_for_sign_in = true;

        // The read's state lives in the thread object: a read still pending when this returns
        // completes (aborted) while the connection is drained.
        read_ = PendingRead{};
        beast::flat_buffer& buffer = read_.buffer;
        bool& read_pending = read_.pending;
        bool& read_done = read_.done;
        beast::error_code& read_error = read_.error;
        for (;;) {
            if (state_->closing.load()) {
                // The close handshake runs without `until_closed`: closing is already set, so with
                // it the handshake could be cut off at its first check.
                close_handshake(socket, read_pending, read_done);
                // On a close the queued frames are dropped, not kept, and no Disconnected event is
                // pushed.
                state_->mark_disconnected(false);
                return Outcome::kEnd;
            }
            // A Redirect ends this wait just as a Registration does, so a user may take longer
            // than the limit to sign in through the browser. The wait does not start again on this
            // connection.
            if (waiting_for_sign_in && clock.now() - sign_in_wait_started >= state_->registration_wait) {
                log::warn(kSocketLog, "auth: no registration response or browser redirect after {} ms; reconnecting",
                          ms_since(registration_sent_at));
                give_up();
                return Outcome::kGaveUp;
            }

            // A stream allows only one read at a time, so a new one starts only after the last was
            // handled. The buffer is emptied first because async_read appends to it.
            if (!read_pending) {
                buffer.clear();
                read_pending = true;
                read_done = false;
                socket.async_read(buffer, [this](beast::error_code ec, std::size_t) {
                    read_.error = ec;
                    read_.done = true;
                });
            }
            const auto read_deadline = SteadyClock::now() + kReadTimeout;
            // One run may complete just an inner step of the read, hence the loop. If the read
            // already finished while a write was being driven, it is skipped and the message is
            // handled at once.
            while (!read_done && SteadyClock::now() < read_deadline) {
                if (io_.stopped()) io_.restart();
                io_.run_one_until(read_deadline);
            }
            if (read_done) {
                read_pending = false;
                read_done = false;
                if (read_error == websocket::error::closed) {
                    log::info(kSocketLog, "auth: connection closed ({})", describe_close(socket.reason()));
                    give_up();
                    return Outcome::kGaveUp;
                }
                if (read_error) {
                    log::warn(kSocketLog, "auth: read failed: {}", read_error.message());
                    give_up();
                    return Outcome::kGaveUp;
                }
                // Binary messages are ignored. The text is copied out because the buffer is
                // cleared for the next read.
                if (socket.got_text()) {
                    const std::string text = beast::buffers_to_string(buffer.data());
                    if (on_text(text, registration_sent_at)) waiting_for_sign_in = false;
                }
            }

            // The queue is emptied in each pass, so a new frame waits for at most about one read
            // time-out. A frame whose write fails has already left the queue and is not carried
            // over, since part of it may have reached the server.
            while (std::optional<std::string> frame = state_->pop_outbound()) {
                if (const beast::error_code ec = write_text(socket, *frame)) {
                    log::warn(kSocketLog, "auth: send failed: {}", ec.message());
                    give_up();
                    return Outcome::kGaveUp;
                }
            }

            // The interval runs on the steady clock, so a change of the system time does not shift
            // it; the message itself carries wall-clock milliseconds.
            if (state_->authenticated.load() && SteadyClock::now() - last_heartbeat_at >= state_->config.heartbeat) {
                last_heartbeat_at = SteadyClock::now();
                const auto millis = static_cast<std::int64_t>(epoch_millis(std::chrono::system_clock::now()));
                if (const beast::error_code ec = write_text(socket, write_client_heartbeat(millis))) {
                    log::warn(kSocketLog, "auth: heartbeat failed: {}", ec.message());
                    give_up();
                    return Outcome::kGaveUp;
                }
            }
        }
    }

    // A close frame without a status code; errors are of no interest any more.
    template <class Socket>
    void close_handshake(Socket& socket, bool read_pending, bool& read_done) {
        (void)run_op(beast::get_lowest_layer(socket), kCloseLimit,
                     [&](auto handler) { socket.async_close(websocket::close_reason{}, handler); });
        // `read_done` is a reference because the read can complete while the close is being
        // driven. If it has not, the drain ends it before the socket goes away.
        if (read_pending && !read_done) drain(beast::get_lowest_layer(socket));
    }

    static std::string describe_close(const websocket::close_reason& reason) {
        // The code is `none` when the peer's close frame carried no status.
        if (reason.code == websocket::close_code::none && reason.reason.empty()) return "None";
        return fmt::format("code {}, reason \"{}\"", static_cast<unsigned>(reason.code), std::string_view(reason.reason));
    }

    // True for a Registration or a Redirect, which end the wait for sign-in.
    bool on_text(const std::string& text, SteadyClock::time_point registration_sent_at) {
        const std::int64_t elapsed = ms_since(registration_sent_at);
        auto frame = decode_server_frame(text);
        // A message that cannot be decoded is logged and dropped; the connection stays open and
        // the wait for sign-in goes on.
        if (!frame) {
            log::warn(kSocketLog, "auth: undecodable message: {}", describe_undecodable(text));
            return false;
        }
        bool sign_in_answer = false;
        if (const auto* registration = std::get_if<Registration>(&frame->message)) {
            sign_in_answer = true;
            log::info(kSocketLog, "auth: registration response received {} ms after registration; persisting credential", elapsed);
            // A failed store does not undo the sign-in; the next connection then loads whatever
            // the identity file still holds.
            if (auto stored = store_session_secret(state_->config.identity_file, registration->secure_id); !stored)
                log::warn(kSocketLog, "auth: could not persist secure id: {}", stored.error());
            {
                std::lock_guard guard(state_->email_lock);
                state_->user_email = registration->user_email;
            }
            {
                std::lock_guard guard(state_->version_lock);
                state_->server_version = registration->server_version;
            }
            // Set only after the e-mail and the version, so a reader that sees the flag also finds
            // both filled in.
            state_->authenticated.store(true);
            log::info(kSocketLog, "auth: authenticated as {} (server {})", registration->user_email, registration->server_version);
            // Commands of a lost connection go out once now, while their commands still wait for a
            // reply; an older one is left to its time-out, which reports it failed.
            const auto [resent, expired] = state_->release_carried(SteadyClock::now(), kCarryLimit);
            if (resent > 0) log::info(kSocketLog, "auth: sending {} frame(s) kept from the lost connection", resent);
            if (expired > 0)
                log::warn(kSocketLog, "auth: {} kept frame(s) older than {} ms not sent; their commands time out", expired,
                          kCarryLimit.count());
            // The event is queued before the waiters are woken, so a thread that returns from
            // waiting for sign-in finds it already there. The kept commands were released earlier
            // still, ahead of what services queue in answer to the event.
            state_->push_event({SessionEvent::Authenticated{registration->user_email, registration->server_version}});
            state_->raise_signed_in();
        } else if (const auto* redirect = std::get_if<Redirect>(&frame->message)) {
            sign_in_answer = true;
            log::info(kSocketLog, "auth: browser redirect received {} ms after registration; dispatching browser opener", elapsed);
            open_browser(redirect->browse_to_uri);
        }
        // The move comes last because `registration` and `redirect` point into the frame. The
        // Registration frame therefore follows its Authenticated event in the queue.
        state_->push_frame(std::move(*frame));
        return sign_in_answer;
    }

    // The browser runs on its own thread so that a slow opener never holds up reads and
    // heartbeats. Only https addresses (http on loopback) are opened: anything else could send
    // the user's sign-in to a page in clear or start a local program.
    void open_browser(std::string address) {
        if (!sign_in_address_allowed(address)) {
            log::warn(kSocketLog, "auth: sign-in address refused: it must be https (http only on loopback)");
            return;
        }
        try {
            // The thread holds its own share of the state and its own copy of the address, so it
            // uses nothing of this object while it runs.
            openers_.emplace_back([state = state_, address = std::move(address)] {
                set_current_thread_name("auth-browser");
                const auto started = SteadyClock::now();
                log::info(kSocketLog, "auth: invoking browser opener");
                // Without a configured opener nothing is started, but the Redirect frame still
                // reaches the session's event queue through push_frame.
                if (state->config.browser_opener) state->config.browser_opener(address);
                log::info(kSocketLog, "auth: browser opener returned after {} ms", ms_since(started));
            });
        } catch (const std::system_error&) {
            panic("spawn auth-browser");
        }
    }

    struct PendingRead {
        beast::flat_buffer buffer;
        bool pending = false;
        bool done = false;
        beast::error_code error;
    };

    // The order of these members matters: `look_ups_` is built from `state_`, and `read_` comes
    // before `io_` so that its buffer outlives the context and any handler still held there.
    std::shared_ptr<SessionState> state_;
    NameLookUps look_ups_{state_->config.look_up};
    PendingRead read_;
    // The hint of 1 tells Asio that a single thread runs this context, so the openers must not
    // touch it.
    asio::io_context io_{1};
    ssl::context tls_{ssl::context::tls_client};
    std::uint32_t attempt_ = 0;
    std::vector<std::thread> openers_;
};
}  // namespace

void run_socket_thread(std::shared_ptr<SessionState> state) {
    // The temporary is destroyed at the end of this statement, so the function returns only after
    // the openers have been joined.
    SocketThread(std::move(state)).run();
}

}  // namespace velmar::session
