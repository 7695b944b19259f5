#pragma once
// What panes and sections ask of the App (review with AI, share, open in Define, drop a schema,
// export, show a feed on a dashboard), queued on the App for the pump's ask drains
// (frame/asks.hpp) to carry out; panes open no window, prompt or file themselves.
//
//   asks_of(app).push_back(DropSchema{"sales"});
#include <deque>
#include <memory>
#include <string>
#include <variant>

#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::agentdata {
struct ResultPage;
}

namespace velmar::velmar_client {

class App;

struct ReviewWithAi {
    std::string session_id, title;  // the reviewed agent's session
};
struct ShareAgent {
    std::string id, name;
};
struct ShareView {
    std::string key, name;  // handed unchanged to the view's audience builder
    std::string tag, kind_label, icon;  // the asset's kind ("SKILL"), its word and its icon name
};
struct ShareSchema {
    std::string schema, asset_id, display_name;
};
struct OpenInDefine {
    std::string schema, asset_id;
};
struct DropSchema {
    std::string schema;
};
struct ExportCsv {
    std::shared_ptr<const agentdata::ResultPage> page;
};
// A Studio feed card's "Show on dashboard"; the wire outcomes take it.
struct ShowOnDashboard {
    dataview::FeedAddress address;
};
using PaneAsk = std::variant<ReviewWithAi, ShareAgent, ShareView, ShareSchema, OpenInDefine, DropSchema, ExportCsv,
                         ShowOnDashboard>;
using AskQueue = std::deque<PaneAsk>;

// The App's ask queue.
AskQueue& asks_of(App& app);
const AskQueue& asks_of(const App& app);

}  // namespace velmar::velmar_client
