#pragma once
// One subscription per channel on a connection. The first request for a channel goes to the
// server; a later request for the same channel, event types and filter is held back and answered
// with the server's response under its own correlation id, so every service that follows the
// channel hears its answer while the server sees the channel subscribed once. A removal goes to
// the server only from the last holder; earlier ones are answered at once. A refusal reaches every
// waiting request and is forgotten, so a later request asks the server again, as does one that
// comes after the first went unanswered for the commands' answer wait. The table empties when the
// connection drops: the services subscribe again on the next one.
//
//   SharedSubscriptions::Outbound out = table.on_send(frame);   // before queueing a client frame
//   if (out.send) queue(frame);  for (auto& text : out.answers) deliver(text);
//   for (auto& text : table.on_receive(type_id, frame_text)) deliver(text);   // after a server frame
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::session {

class SharedSubscriptions {
public:
    struct Outbound {
        bool send = true;                  // the frame goes to the server
        std::vector<std::string> answers;  // server frames to deliver now, as if the server had sent them
    };

    // A subscription request that waited this long unanswered is taken as lost.
    static constexpr std::chrono::milliseconds kAnswerWait{15'000};

    Outbound on_send(std::string_view frame,
                     std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // Copies of a subscription response for the requests that waited on it.
    std::vector<std::string> on_receive(std::string_view type_id, std::string_view text);
    void reset() { entries_.clear(); }

private:
    struct Entry {
        std::string key;                      // channel, event types, filter and full events
        std::string first;                    // the correlation id the server answers
        std::optional<std::string> response;  // the server's acceptance, once it came
        std::string subscription_id;
        std::vector<std::string> waiting;  // correlation ids of held requests
        std::size_t holders = 1;
        std::chrono::steady_clock::time_point sent_at;
    };

    std::vector<Entry> entries_;
};

}  // namespace velmar::session
