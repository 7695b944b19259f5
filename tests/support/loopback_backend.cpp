#include "tests/support/loopback_backend.hpp"

#include <sys/socket.h>
#include <zlib.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <variant>

#include "base/json/value.hpp"

namespace velmar::test_support {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        // The sizes are compared first because std::equal takes no end for the second range and
        // would read past a shorter name.
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return value;
    }
    return std::nullopt;
}

std::string gzip_text(std::string_view text) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is an upper limit for the compressed size, so a single deflate call with
    // Z_FINISH can take all the input without a loop. The resize below then cuts the string to the
    // bytes produced.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

namespace {
std::string gunzip_text(std::string_view bytes) {
    z_stream stream{};
    // Adding 32 to the window bits makes inflate detect a gzip or zlib header by itself.
    inflateInit2(&stream, 15 + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char chunk[16384];
    int rc = Z_OK;
    // inflate returns Z_OK while there is more to do, so the loop ends at the end of the stream or
    // at an error. Damaged or truncated input gives the text decoded up to that point, with no
    // sign of the failure. A text of 40,000 bytes comes out in pieces of 16,384, 16,384 and 7,232.
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    return out;
}

Headers headers_of(const http::fields& fields) {
    Headers out;
    for (const auto& field : fields) out.emplace_back(std::string(field.name_string()), std::string(field.value()));
    return out;
}

std::shared_ptr<ssl::context> server_tls(const TestCertificate& cert) {
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    // The PEM text is parsed during these calls, so the certificate has to live only as long as
    // the call to start.
    context->use_certificate_chain(asio::buffer(cert.certificate_pem));
    context->use_private_key(asio::buffer(cert.private_key_pem), ssl::context::pem);
    return context;
}

// `body_size` must be the size on the wire: with gzip that is the compressed size, or the client
// would wait for bytes that never come. Status 404 with no reason given starts the head with
// "HTTP/1.1 404 Not Found".
std::string response_head(const HttpAnswer& answer, std::size_t body_size, bool gzip) {
    std::string reason = answer.reason;
    if (reason.empty()) reason = std::string(http::obsolete_reason(static_cast<http::status>(answer.status)));
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason + "\r\n";
    for (const auto& [key, value] : answer.headers) head += key + ": " + value + "\r\n";
    if (gzip) head += "Content-Encoding: gzip\r\n";
    head += "Content-Length: " + std::to_string(body_size) + "\r\n\r\n";
    return head;
}
}  // namespace

// ---- HTTP ----------------------------------------------------------------------------------

struct HttpBackend::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::shared_ptr<ssl::context> tls;
    std::thread accept_thread;
    std::atomic<bool> stopping{false};

    // Guards the handler, the recorded requests, the connection list and the descriptor set, which
    // the accept thread, the connection threads and the test's thread share.
    mutable std::mutex lock;
    Handler handler;
    std::vector<HttpSeen> seen;
    // A thread a connection; finished ones are joined at the next accept, so that a long run of
    // short connections does not keep a thread (and its stack) for each.
    struct Served {
        std::thread thread;
        // Held by pointer because the vector moves its entries while their threads run; the thread
        // keeps its own reference to the flag.
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Served> connections;
    std::set<int> open_fds;

    void accept_loop() {
        for (;;) {
            tcp::socket socket(io);
            beast::error_code ec;
            acceptor.accept(socket, ec);
            // Tested before the error, so that shutdown ends the loop whether the accept succeeded
            // or failed.
            if (stopping.load()) return;
            if (ec) {
                // No descriptor left (or a reset while queued): tried again shortly, not in a spin.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            std::lock_guard guard(lock);
            std::erase_if(connections, [](Served& served) {
                if (!served.done->load()) return false;
                // The flag is set after serve has returned, hence after that thread's last use of
                // the mutex, so joining it with the mutex held cannot deadlock.
                served.thread.join();
                return true;
            });
            open_fds.insert(socket.native_handle());
            auto done = std::make_shared<std::atomic<bool>>(false);
            connections.push_back({std::thread([this, done, socket = std::move(socket)]() mutable {
                                       serve(std::move(socket));
                                       done->store(true);
                                   }),
                                   done});
        }
    }

    // Runs on the connection's own thread and owns the socket, so returning closes the connection.
    // That is how a dropped answer ends: write_answer returns false, serve_stream returns, and the
    // socket is destroyed.
    void serve(tcp::socket socket) {
        const int fd = socket.native_handle();
        if (tls) {
            ssl::stream<tcp::socket> stream(std::move(socket), *tls);
            beast::error_code ec;
            stream.handshake(ssl::stream_base::server, ec);
            if (!ec) serve_stream(stream);
            stream.shutdown(ec);
        } else {
            serve_stream(socket);
        }
        std::lock_guard guard(lock);
        open_fds.erase(fd);
    }

    template <class Stream>
    void serve_stream(Stream& stream) {
        // Outlives the single request, because one read may also bring in the start of the next;
        // the following parser picks those bytes up here.
        beast::flat_buffer buffer;
        for (;;) {
            http::request_parser<http::string_body> parser;
            // 256u << 20 is 268,435,456 bytes. Beast's default limit for a request is far lower,
            // and a larger body would end the connection with a read error before it was recorded.
            parser.body_limit(256u << 20);
            beast::error_code ec;
            http::read(stream, buffer, parser, ec);
            // A client that closes between requests ends the loop here too, as an end-of-stream
            // error.
            if (ec) return;
            auto request = parser.release();
            HttpSeen request_seen;
            request_seen.method = std::string(request.method_string());
            request_seen.target = std::string(request.target());
            request_seen.headers = headers_of(request);
            // Taken before decompression, so a test can compare what was sent with what it unpacks
            // to.
            request_seen.wire_body_bytes = request.body().size();
            const auto encoding = request_seen.header("Content-Encoding");
            request_seen.body = encoding && *encoding == "gzip" ? gunzip_text(request.body()) : request.body();
            Handler current;
            {
                std::lock_guard guard(lock);
                seen.push_back(request_seen);
                // The handler is copied under the lock and called without it. It may then call
                // requests() or set_handler(), which lock the same non-recursive mutex, and a slow
                // handler does not hold up other connections.
                current = handler;
            }
            const HttpAnswer answer = current ? current(request_seen) : HttpAnswer{.status = 404};
            if (!write_answer(stream, answer)) return;
        }
    }

    // Returns false when the connection must end, either because the script says so or because a
    // write failed; true lets serve_stream wait for the next request.
    template <class Stream>
    bool write_answer(Stream& stream, const HttpAnswer& answer) {
        // The delay comes before the drop test, so an answer with both keeps the client waiting
        // and then closes without a byte of HTTP.
        if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
        if (answer.drop) return false;
        const std::string body = answer.gzip ? gzip_text(answer.body) : answer.body;
        beast::error_code ec;
        asio::write(stream, asio::buffer(response_head(answer, body.size(), answer.gzip)), ec);
        // The head has already announced the full length. With a body of 100 bytes and `cut_after`
        // 30 the client is told 100, receives 30 and then sees the close; with `cut_after` 0 it
        // gets the headers alone.
        if (!ec && answer.drop_after_headers && answer.cut_after > 0)
            asio::write(stream, asio::buffer(body.data(), std::min(answer.cut_after, body.size())), ec);
        if (ec || answer.drop_after_headers) return false;
        // Chunks count wire bytes, after any compression. A 10-byte body with `chunk_bytes` 4 goes
        // out as 4, 4 and 2 bytes, with the pause before the second and third. An empty body skips
        // the loop.
        const std::size_t chunk = answer.chunk_bytes == 0 ? std::max<std::size_t>(body.size(), 1) : answer.chunk_bytes;
        for (std::size_t at = 0; at < body.size(); at += chunk) {
            if (at > 0 && answer.chunk_delay.count() > 0) std::this_thread::sleep_for(answer.chunk_delay);
            asio::write(stream, asio::buffer(body.data() + at, std::min(chunk, body.size() - at)), ec);
            if (ec) return false;
        }
        return true;
    }
};

std::unique_ptr<HttpBackend> HttpBackend::start(Handler handler, const TestCertificate* tls) {
    auto impl = std::make_unique<Impl>();
    impl->handler = std::move(handler);
    if (tls) impl->tls = server_tls(*tls);
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl->acceptor.open(endpoint.protocol());
    impl->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl->acceptor.bind(endpoint);
    // Listening starts before the function returns, so a client may connect at once: the system
    // queues the connection until the accept thread takes it.
    impl->acceptor.listen();
    Impl* raw = impl.get();
    impl->accept_thread = std::thread([raw] { raw->accept_loop(); });
    return std::unique_ptr<HttpBackend>(new HttpBackend(std::move(impl)));
}

HttpBackend::HttpBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpBackend::~HttpBackend() {
    // Must be set before the waking connection below, or the accept loop could take that
    // connection for a client and block again.
    impl_->stopping.store(true);
    {
        // Wakes the blocking accept with a connection of our own.
        beast::error_code ec;
        tcp::socket poke(impl_->io);
        poke.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port()), ec);
    }
    // Joined first: from here on nothing adds connections, so the swap below takes them all.
    impl_->accept_thread.join();
    std::vector<Impl::Served> served;
    {
        std::lock_guard guard(impl_->lock);
        for (const int fd : impl_->open_fds) ::shutdown(fd, SHUT_RDWR);
        // The threads are moved out so that the joins run without the mutex. serve locks it before
        // returning, so a join under the lock would wait forever.
        served.swap(impl_->connections);
    }
    // Waits for a handler or a scripted delay still in progress, so a long delay also lengthens
    // the teardown.
    for (Impl::Served& connection : served) connection.thread.join();
}

std::uint16_t HttpBackend::port() const { return impl_->acceptor.local_endpoint().port(); }
std::string HttpBackend::base_url() const {
    return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port());
}
void HttpBackend::set_handler(Handler handler) {
    std::lock_guard guard(impl_->lock);
    impl_->handler = std::move(handler);
}
std::vector<HttpSeen> HttpBackend::requests() const {
    std::lock_guard guard(impl_->lock);
    return impl_->seen;
}
std::size_t HttpBackend::request_count() const {
    std::lock_guard guard(impl_->lock);
    return impl_->seen.size();
}

// ---- WebSocket -----------------------------------------------------------------------------

namespace {
struct SendText {
    std::string text;
};
struct SendPing {};
struct SendClose {
    std::uint16_t code;
    std::string reason;
};
using Outgoing = std::variant<SendText, SendPing, SendClose>;

// Hides whether the stream is plain or TLS, so that one map can hold both kinds. Both operations
// belong on the io thread.
struct ConnectionBase {
    virtual ~ConnectionBase() = default;
    virtual void queue(Outgoing item) = 0;
    virtual void drop() = 0;
};
}  // namespace

struct WsBackend::Impl {
    asio::io_context io;
    // Keeps run() from returning while no operation is pending; the destructor releases it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{asio::make_work_guard(io)};
    tcp::acceptor acceptor{io};
    asio::steady_timer retry{io};
    std::shared_ptr<ssl::context> tls;
    std::thread thread;
    WsBackend* owner = nullptr;

    // Guards the fields from `policy` to `pongs`, which the io thread shares with the test's
    // threads. The containers marked as io thread only do without it.
    mutable std::mutex lock;
    UpgradePolicy policy;
    TextHandler on_text;
    std::vector<WsReceived> received;
    std::vector<WsUpgradeSeen> upgrades;
    std::set<int> peer_closed;
    int accepted = 0;
    int pongs = 0;
    // Entries stay after their connection has ended. Ids are not reused, so a late call finds an
    // expired pointer and does nothing.
    std::map<int, std::weak_ptr<ConnectionBase>> connections;  // io thread only
    // Every connection still alive, upgraded or not, so that shutdown can close them all.
    std::vector<std::weak_ptr<ConnectionBase>> live;  // io thread only

    void accept_next();
    void text_arrived(int id, std::string text) {
        TextHandler handler;
        {
            std::lock_guard guard(lock);
            // Recorded before the handler runs, so by the time a client sees the reply, received()
            // already holds the message that caused it.
            received.push_back({id, text, std::chrono::steady_clock::now()});
            handler = on_text;
        }
        if (handler) handler(*owner, id, text);
    }
    void with_connection(int id, const std::function<void(ConnectionBase&)>& action) {
        // Posted even when the caller is on the io thread, so the action runs after the current
        // handler has returned. An unknown id is ignored.
        asio::post(io, [this, id, action] {
            auto found = connections.find(id);
            if (found == connections.end()) return;
            if (auto connection = found->second.lock()) action(*connection);
        });
    }
};

namespace {
// Lives only as long as its pending operations: each completion handler holds a shared pointer,
// and the backend keeps weak ones. A path that returns without starting another operation
// therefore releases the connection, as a failed handshake or a read error does.
template <class Next>
class Connection final : public ConnectionBase, public std::enable_shared_from_this<Connection<Next>> {
public:
    Connection(WsBackend::Impl& owner, Next next) : owner_(owner), ws_(std::move(next)) {}

    void start() {
        if constexpr (std::is_same_v<Next, ssl::stream<tcp::socket>>) {
            ws_.next_layer().async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) self->read_upgrade();
            });
        } else {
            read_upgrade();
        }
    }

    void queue(Outgoing item) override {
        // Not open covers both the time before the upgrade is accepted and the time after a drop
        // or a read error; items queued then are discarded.
        if (!open_) return;
        outgoing_.push_back(std::move(item));
        // A Beast stream allows one write at a time. While one is running the item just waits in
        // the queue, and the completion handler starts it.
        if (!writing_) write_next();
    }

    void drop() override {
        open_ = false;
        beast::error_code ignored;
        // Closing the TCP socket makes the pending operations complete with an error, and their
        // handlers then let go of the connection.
        beast::get_lowest_layer(ws_).close(ignored);
    }

private:
    void read_upgrade() {
        // The request is read here rather than by the WebSocket accept, so that its target and
        // headers can be recorded and shown to the policy before anything is answered.
        http::async_read(ws_.next_layer(), buffer_, request_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (!ec) self->decide();
        });
    }

    void decide() {
        WsUpgradeSeen seen{std::string(request_.target()), headers_of(request_)};
        WsBackend::UpgradePolicy policy;
        {
            std::lock_guard guard(owner_.lock);
            // Recorded before the decision, so a refused upgrade appears in upgrades() though it
            // never counts in accepted().
            owner_.upgrades.push_back(seen);
            policy = owner_.policy;
        }
        std::optional<HttpAnswer> refusal = policy ? policy(seen) : std::nullopt;
        if (refusal) {
            // Kept in a member because the asynchronous write only refers to the text. A refusal
            // uses the status, reason, headers and body of the answer; its gzip, delay, chunk and
            // drop settings have no effect here.
            refusal_ = response_head(*refusal, refusal->body.size(), false) + refusal->body;
            asio::async_write(ws_.next_layer(), asio::buffer(refusal_), [self = this->shared_from_this()](beast::error_code, std::size_t) {
                self->drop();
            });
            return;
        }
        // The stream keeps this callback, so it must not own the connection that owns the
        // stream: that cycle would keep every accepted connection (and its TLS state) alive.
        ws_.control_callback([&owner = owner_](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::pong) {
                std::lock_guard guard(owner.lock);
                ++owner.pongs;
            }
        });
        ws_.async_accept(request_, [self = this->shared_from_this()](beast::error_code ec) {
            if (ec) return;
            {
                std::lock_guard guard(self->owner_.lock);
                // The first accepted connection gets id 1. A test may see the new count before the
                // map entry below exists, yet its send still arrives: the send is posted, and so
                // runs after this handler has finished.
                self->id_ = ++self->owner_.accepted;
            }
            self->open_ = true;
            self->owner_.connections[self->id_] = self->weak_from_this();
            self->read();
        });
    }

    // Keeps one read pending for as long as the connection is open. Beast handles incoming ping,
    // pong and close frames only inside a read, so without it no pong would be counted either.
    void read() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                // This error means a closing handshake took place; a connection that merely broke
                // off reports another one and is not recorded as closed by the peer.
                if (ec == websocket::error::closed) {
                    std::lock_guard guard(self->owner_.lock);
                    self->owner_.peer_closed.insert(self->id_);
                }
                self->open_ = false;
                return;
            }
            std::string text = beast::buffers_to_string(self->buffer_.data());
            // async_read appends to the buffer. Without this, "ab" followed by "cd" would arrive
            // as "ab" and then "abcd".
            self->buffer_.consume(self->buffer_.size());
            // Binary messages are read and discarded without a record.
            if (self->ws_.got_text()) self->owner_.text_arrived(self->id_, std::move(text));
            self->read();
        });
    }

    void write_next() {
        if (outgoing_.empty() || !open_) {
            writing_ = false;
            return;
        }
        writing_ = true;
        // The open parameter list lets one handler serve all three operations: a write also
        // reports a byte count, while a ping or a close reports only the error.
        auto done = [self = this->shared_from_this()](beast::error_code ec, auto&&...) {
            self->outgoing_.pop_front();
            // After a failed write the rest of the queue is discarded instead of being tried item
            // by item.
            if (ec) {
                self->outgoing_.clear();
                self->writing_ = false;
                return;
            }
            self->write_next();
        };
        // A reference, not a copy: the write refers to the text inside the item, so the item stays
        // at the front until the completion handler pops it.
        Outgoing& item = outgoing_.front();
        if (auto* text = std::get_if<SendText>(&item)) {
            ws_.text(true);
            ws_.async_write(asio::buffer(text->text), done);
        } else if (std::holds_alternative<SendPing>(item)) {
            ws_.async_ping({}, done);
        } else {
            const auto& close = std::get<SendClose>(item);
            ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(close.code), close.reason), done);
        }
    }

    WsBackend::Impl& owner_;
    websocket::stream<Next> ws_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    std::string refusal_;
    // The front item is the one being written. A deque does not move its elements when others are
    // pushed behind them, which the running write depends on.
    std::deque<Outgoing> outgoing_;
    bool writing_ = false;
    bool open_ = false;
    int id_ = 0;
};
}  // namespace

void WsBackend::Impl::accept_next() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        // Tested before the error, because closing the acceptor at shutdown also completes this
        // accept with an error, and that one must not start a retry.
        if (!acceptor.is_open()) return;
        if (ec) {
            // A failed accept (a connection reset while queued, no descriptor left) must not end
            // the loop: later connections would wait in the queue unanswered. Tried again shortly,
            // so that a lasting error does not spin.
            retry.expires_after(std::chrono::milliseconds(50));
            retry.async_wait([this](beast::error_code) {
                if (acceptor.is_open()) accept_next();
            });
            return;
        }
        // Forgets ended connections at each accept, so the list does not grow with every
        // connection ever made.
        std::erase_if(live, [](const std::weak_ptr<ConnectionBase>& weak) { return weak.expired(); });
        if (tls) {
            auto connection = std::make_shared<Connection<ssl::stream<tcp::socket>>>(*this, ssl::stream<tcp::socket>(std::move(socket), *tls));
            live.push_back(connection);
            connection->start();
        } else {
            auto connection = std::make_shared<Connection<tcp::socket>>(*this, std::move(socket));
            live.push_back(connection);
            connection->start();
        }
        accept_next();
    });
}

std::unique_ptr<WsBackend> WsBackend::start(const TestCertificate* tls) {
    auto impl = std::make_unique<Impl>();
    if (tls) impl->tls = server_tls(*tls);
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl->acceptor.open(endpoint.protocol());
    impl->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl->acceptor.bind(endpoint);
    impl->acceptor.listen();
    // Queued before the thread exists, so the acceptor is not used from two threads here; the
    // handler can run only once run() starts.
    impl->accept_next();
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->io.run(); });
    auto backend = std::unique_ptr<WsBackend>(new WsBackend(std::move(impl)));
    // Set after the thread has started, yet in time: text_arrived reads it only when a text
    // handler is installed, and that takes a call on the backend returned here.
    backend->impl_->owner = backend.get();
    return backend;
}

WsBackend::WsBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Closing the acceptor and every socket ends each pending operation; the loop then runs their
// handlers out, which releases the connections, and returns by itself. Stopping it instead
// would strand those handlers and the streams they hold.
WsBackend::~WsBackend() {
    asio::post(impl_->io, [impl = impl_.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->retry.cancel();
        for (auto& weak : impl->live)
            if (auto connection = weak.lock()) connection->drop();
    });
    // Comes after the post, so run() still has the closing job to do and returns only when no
    // handler is left. The join then keeps the Impl alive for all of them.
    impl_->work.reset();
    impl_->thread.join();
}

std::string WsBackend::url(std::string_view path) const {
    return std::string(impl_->tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port()) + std::string(path);
}
std::uint16_t WsBackend::port() const { return impl_->acceptor.local_endpoint().port(); }
void WsBackend::set_upgrade_policy(UpgradePolicy policy) {
    std::lock_guard guard(impl_->lock);
    impl_->policy = std::move(policy);
}
void WsBackend::set_on_text(TextHandler handler) {
    std::lock_guard guard(impl_->lock);
    impl_->on_text = std::move(handler);
}
void WsBackend::send_text(int connection, std::string text) {
    impl_->with_connection(connection, [text = std::move(text)](ConnectionBase& c) { c.queue(SendText{text}); });
}
void WsBackend::ping(int connection) {
    impl_->with_connection(connection, [](ConnectionBase& c) { c.queue(SendPing{}); });
}
void WsBackend::close(int connection, std::uint16_t code, std::string reason) {
    impl_->with_connection(connection, [code, reason = std::move(reason)](ConnectionBase& c) { c.queue(SendClose{code, reason}); });
}
void WsBackend::drop(int connection) {
    impl_->with_connection(connection, [](ConnectionBase& c) { c.drop(); });
}
std::vector<WsReceived> WsBackend::received() const {
    std::lock_guard guard(impl_->lock);
    return impl_->received;
}
std::vector<std::string> WsBackend::received_texts(int connection) const {
    std::vector<std::string> texts;
    // Ids start at 1, which leaves 0 free to select every connection.
    for (const WsReceived& item : received())
        if (connection == 0 || item.connection == connection) texts.push_back(item.text);
    return texts;
}
std::vector<WsUpgradeSeen> WsBackend::upgrades() const {
    std::lock_guard guard(impl_->lock);
    return impl_->upgrades;
}
int WsBackend::accepted() const {
    std::lock_guard guard(impl_->lock);
    return impl_->accepted;
}
int WsBackend::pongs() const {
    std::lock_guard guard(impl_->lock);
    return impl_->pongs;
}
bool WsBackend::closed_by_peer(int connection) const {
    std::lock_guard guard(impl_->lock);
    return impl_->peer_closed.contains(connection);
}
int WsBackend::open_connections() const {
    std::promise<int> count;
    auto future = count.get_future();
    // Counted on the io thread, which owns the map, while the caller blocks. A text handler or
    // upgrade policy must not call this: they run on that same thread and would wait for a job
    // that cannot start.
    asio::post(impl_->io, [this, &count] {
        int open = 0;
        // With three upgrades accepted and one connection since released, the map still has three
        // entries and the result is 2.
        for (auto& [id, weak] : impl_->connections) open += weak.expired() ? 0 : 1;
        count.set_value(open);
    });
    return future.get();
}

// ---- Sign-in script ------------------------------------------------------------------------

std::string registration_frame(std::string_view user_email, std::string_view secure_id, std::string_view server_version) {
    return json::write(json::Object{{"serverOriginatingMessageTypeId", "AuthIdRegistrationResponse"},
                                    {"userEmail", user_email},
                                    {"secureId", secure_id},
                                    {"serverVersion", server_version}});
}

std::string redirect_frame(std::string_view browse_to_uri) {
    return json::write(json::Object{{"serverOriginatingMessageTypeId", "AuthElevationRedirectRequest"},
                                    {"correlationId", "sign-in-1"},
                                    {"browseToUri", browse_to_uri}});
}

WsBackend::TextHandler sign_in_script(SignInScript script) {
    return [script = std::move(script)](WsBackend& backend, int connection, const std::string& text) {
        auto frame = json::parse(text);
        // Text that does not parse gets no answer, like a frame of another type.
        if (!frame) return;
        const json::Value* type = frame->find("clientOriginatingMessageTypeId");
        if (type == nullptr || !type->as_string() || *type->as_string() != "AuthIdRegistrationRequest") return;
        const json::Value* secret = frame->find("secretUniqueId");
        // A missing field, a value that is not a string and a string without text all count as an
        // empty credential.
        const bool empty = secret == nullptr || !secret->as_string() || secret->as_string()->empty();
        // With the default script, a first registration without a credential gets the redirect,
        // and a later one with any credential gets `secure_id`, whatever was sent. With
        // `redirect_empty` false the first is registered at once.
        if (empty && script.redirect_empty) backend.send_text(connection, redirect_frame(script.sign_in_url));
        else backend.send_text(connection, registration_frame(script.user_email, script.secure_id, script.server_version));
    };
}

}  // namespace velmar::test_support
