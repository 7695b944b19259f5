/*
 * Serves captured documents over HTTP: a POST's path names a family and a stem, the stem is
 * checked, and the document read from disk for that request goes back as a string inside a JSON
 * envelope. Starting checks the folder, registers the routes, binds the port and then hands
 * listening to a thread of its own. Handlers share one heap-held state that is filled in before
 * that thread starts and that they only read.
 */
#include "dataview/velmar_dataview/replay/replay_server.hpp"

#include <thread>

#include <httplib.h>

#include "base/json/value.hpp"
#include "base/thread_name.hpp"
#include "dataview/velmar_dataview/replay/replay_corpus.hpp"

namespace velmar::velmar_dataview {
namespace {

// Only hexadecimal digits and one kind word may name a document: nothing else reaches the disk.
bool safe_stem(const std::string& stem) {
    if (stem.empty()) return false;
    // Lower-case letters, digits and hyphens pass, so "types-01ab" does, while "../x", "a.b" and
    // "AB" do not: no dot or separator can enter the path built from the stem.
    for (char c : stem)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

}  // namespace

struct ReplayServer::Impl {
    std::filesystem::path corpus;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    void answer(const std::string& family, const std::string& stem, httplib::Response& response) const {
        const auto document = safe_stem(stem) ? read_replay_document(corpus / family / (stem + ".json"))
                                              : std::expected<std::string, std::string>(std::unexpected(""));
        if (!document) {
            response.status = 404;
            response.set_content(R"({"error":"nothing captured under this path"})", "application/json");
            return;
        }
        std::string body = R"({"response":{"text":)";
        // The document is JSON text itself, so it is escaped into a string: {"a":1} goes out as
        // {"response":{"text":"{\"a\":1}"}}.
        json::write_string(*document, body);
        response.set_content(body + "}}", "application/json");
    }
};

ReplayServer::ReplayServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::expected<std::unique_ptr<ReplayServer>, std::string> ReplayServer::start(std::filesystem::path corpus,
                                                                              std::uint16_t port) {
    // Refused as the client's own replay refuses it; each read checks again.
    if (auto families = check_family_folders(corpus); !families) return std::unexpected(families.error().text);
    auto impl = std::make_unique<Impl>();
    impl->corpus = std::move(corpus);
    // Handlers and thread keep this plain pointer; moving impl into the server moves the owner and
    // not the Impl, so it stays valid.
    Impl* raw = impl.get();
    for (const char* family : {"data", "discovery"}) {
        const std::string pattern = std::string("/") + family + "/([a-z0-9-]+)";
        const std::string name = family;
        raw->server.Post(pattern, [raw, name](const httplib::Request& request, httplib::Response& response) {
            raw->answer(name, request.matches[1], response);
        });
    }
    // Binding comes before the thread, so a taken port is reported to the caller and port() is
    // known on return.
    raw->port = port == 0 ? raw->server.bind_to_any_port("127.0.0.1") : (raw->server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (raw->port <= 0) return std::unexpected("the replay server cannot listen on 127.0.0.1:" + std::to_string(port));
    raw->thread = std::thread([raw] {
        set_current_thread_name("replay-server");
        raw->server.listen_after_bind();
    });
    return std::unique_ptr<ReplayServer>(new ReplayServer(std::move(impl)));
}

ReplayServer::~ReplayServer() {
    // The thread works on members of impl_, so it is joined before they are destroyed.
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::uint16_t ReplayServer::port() const { return static_cast<std::uint16_t>(impl_->port); }

}  // namespace velmar::velmar_dataview
