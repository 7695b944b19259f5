#pragma once
// What each service slot holds, as one debug line a slot ("[live] feeds: s1 prices; notice -"),
// written when it changes: whoever reads the client's log (a person chasing a live fault, a test
// that runs the real client) sees which agents, schemas, feeds, teams, assets and people reached
// the panes. Nothing is computed unless the "velmar_client::live" target logs at debug level.
//
//   LiveStateLog states;
//   states.log_changes(app);   // after each drain
#include <map>
#include <string>
#include <string_view>

namespace velmar::velmar_client {

class App;

inline constexpr std::string_view kLiveStateLog = "velmar_client::live";

class LiveStateLog {
public:
    void log_changes(App& app);

private:
    void note(std::string_view slot, std::string text);
    std::map<std::string, std::string, std::less<>> last_;
};

}  // namespace velmar::velmar_client
