#pragma once
// The loopback test backend: a WebSocket server and an HTTP server on 127.0.0.1 that speak the
// real protocol (plain, or TLS with a certificate made for the test), scripted per test.
//
//   auto cert = make_test_certificate(dir.path());
//   auto socket = WsBackend::start(&cert);                  // wss://127.0.0.1:<port>/ws
//   socket->set_on_text(sign_in_script({.secure_id = "S-1"}));
//   auto rest = HttpBackend::start([](const HttpSeen& seen) { return HttpAnswer{.body = "{}"}; });
//   ... socket->received(), rest->requests(), socket->send_text(id, frame), socket->drop(id)
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/test_cert.hpp"

namespace velmar::test_support {

using Headers = std::vector<std::pair<std::string, std::string>>;
// The value of the first header of that name (any letter case).
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

// How the backend answers one HTTP request (or a WebSocket upgrade it refuses).
struct HttpAnswer {
    unsigned status = 200;
    std::string reason;  // empty: the standard phrase
    Headers headers;     // Content-Length is added
    std::string body;
    bool gzip = false;  // compress the body and send "Content-Encoding: gzip"
    std::chrono::milliseconds delay{0};  // before the status line
    std::size_t chunk_bytes = 0;         // 0: the body in one write
    std::chrono::milliseconds chunk_delay{0};
    bool drop = false;                // close the connection instead of answering
    bool drop_after_headers = false;  // announce the body, send the headers only, then close
    std::size_t cut_after = 0;        // with drop_after_headers: the body bytes sent before the close
};

struct HttpSeen {
    std::string method;
    std::string target;
    Headers headers;
    std::string body;  // decompressed when it came gzip-encoded
    std::size_t wire_body_bytes = 0;
    std::optional<std::string> header(std::string_view name) const { return find_header(headers, name); }
};

class HttpBackend {
public:
    using Handler = std::function<HttpAnswer(const HttpSeen&)>;
    // TLS when a certificate is given. Every request is recorded before the handler runs.
    static std::unique_ptr<HttpBackend> start(Handler handler, const TestCertificate* tls = nullptr);
    ~HttpBackend();

    std::string base_url() const;  // "http://127.0.0.1:<port>" (https with TLS)
    std::uint16_t port() const;
    void set_handler(Handler handler);
    std::vector<HttpSeen> requests() const;
    std::size_t request_count() const;

    struct Impl;

private:
    explicit HttpBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

struct WsUpgradeSeen {
    std::string target;
    Headers headers;
    std::optional<std::string> header(std::string_view name) const { return find_header(headers, name); }
};

struct WsReceived {
    int connection = 0;
    std::string text;
    std::chrono::steady_clock::time_point at;
};

class WsBackend {
public:
    // Nothing accepts the upgrade; an answer refuses it (an error status or a redirect).
    using UpgradePolicy = std::function<std::optional<HttpAnswer>(const WsUpgradeSeen&)>;
    // Runs on the backend's thread for every text message; may call the send operations.
    using TextHandler = std::function<void(WsBackend&, int connection, const std::string& text)>;

    static std::unique_ptr<WsBackend> start(const TestCertificate* tls = nullptr);
    ~WsBackend();

    std::string url(std::string_view path = "/ws") const;  // "ws://127.0.0.1:<port><path>" (wss with TLS)
    std::uint16_t port() const;
    void set_upgrade_policy(UpgradePolicy policy);
    void set_on_text(TextHandler handler);

    // Queued in order on the connection; each does nothing once the connection is gone.
    void send_text(int connection, std::string text);
    void ping(int connection);
    void close(int connection, std::uint16_t code, std::string reason);
    void drop(int connection);  // closes the TCP connection without a close frame

    std::vector<WsReceived> received() const;
    std::vector<std::string> received_texts(int connection = 0) const;  // 0: every connection
    std::vector<WsUpgradeSeen> upgrades() const;
    int accepted() const;           // upgrades accepted so far; connection ids count from 1
    int open_connections() const;
    int pongs() const;
    bool closed_by_peer(int connection) const;  // a close frame arrived on it

    struct Impl;

private:
    explicit WsBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The usual sign-in: an empty credential is answered with a browser Redirect, any other with a
// Registration issuing `secure_id`. Other frames get no answer.
struct SignInScript {
    std::string sign_in_url = "https://sign-in.test/login";
    std::string user_email = "ana@example.com";
    std::string secure_id = "SECURE-1";
    std::string server_version = "9.4.1";
    bool redirect_empty = true;  // false: register even an empty credential
};
WsBackend::TextHandler sign_in_script(SignInScript script);
std::string registration_frame(std::string_view user_email, std::string_view secure_id, std::string_view server_version);
std::string redirect_frame(std::string_view browse_to_uri);

std::string gzip_text(std::string_view text);

}  // namespace velmar::test_support
