#pragma once
// The App's one pending persistence request at work: each pump runs what is pending through
// the persistence host, or reconciles every open dashboard when nothing is. Raisers set it only
// when none is pending (`hand_over`); the root window's close request overrides. Frame thread.
//
//   raise_quit(app.pending_persist_request);
//   run_persist_request(host, std::exchange(app.pending_persist_request, {}), stage, say);
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/velmar_client/app/window_types.hpp"

namespace velmar::velmar_client {

class PersistHost;
struct Stage;

// The root window's close request replaces whatever is pending: the quit flow that follows asks
// about every unsaved change itself.
void raise_quit(std::optional<PersistRequest>& pending);

// Runs the taken request through the host, or reconciles every dashboard (forced) without one.
// A refusal is said in the App's words.
void run_persist_request(PersistHost& host, std::optional<PersistRequest> request, const Stage& stage,
                         const std::function<void(std::string_view)>& say);

// The quit check of each pump: when the host's quit flow has persisted the world, says the
// App's last line and answers true (the caller queues the exit).
bool quit_flow_done(PersistHost& host, const std::function<void(std::string_view)>& say);

}  // namespace velmar::velmar_client
