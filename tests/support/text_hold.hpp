#pragma once
// Keeps what clients say to a loopback WebSocket backend unanswered until the test releases it,
// so a test can look at the state a client is in before its sign-in lands, instead of racing it.
// Declare it before the backend whose handler it is.
//
//   test_support::TextHold sign_in{sign_in_script({})};
//   sign_in.hold(2);                          // connections from the second on wait
//   socket->set_on_text(sign_in.handler());
//   ...                                       // see the client's state without a session
//   sign_in.release(*socket);                 // answers what waited, then everything at once
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/loopback_backend.hpp"

namespace velmar::test_support {

class TextHold {
public:
    explicit TextHold(WsBackend::TextHandler answer) : answer_(std::move(answer)) {}
    TextHold(const TextHold&) = delete;
    TextHold& operator=(const TextHold&) = delete;

    // For WsBackend::set_on_text.
    WsBackend::TextHandler handler() {
        return [this](WsBackend& backend, int connection, const std::string& text) {
            std::lock_guard guard(lock_);
            if (from_ && connection >= *from_) {
                kept_.emplace_back(connection, text);
                return;
            }
            answer_(backend, connection, text);
        };
    }
    // Texts of connection `first` and later ones wait from now on.
    void hold(int first = 1) {
        std::lock_guard guard(lock_);
        from_ = first;
    }
    // Answers the waiting texts in arrival order; later texts are answered as they come.
    void release(WsBackend& backend) {
        std::lock_guard guard(lock_);
        from_.reset();
        for (const auto& [connection, text] : std::exchange(kept_, {})) answer_(backend, connection, text);
    }

private:
    WsBackend::TextHandler answer_;
    std::mutex lock_;  // held while answering, so a text that came later cannot overtake a kept one
    std::optional<int> from_;
    std::vector<std::pair<int, std::string>> kept_;
};

}  // namespace velmar::test_support
