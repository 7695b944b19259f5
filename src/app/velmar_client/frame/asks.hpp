#pragma once
// The asks panes and sections raise for the App: they open no window, prompt or file themselves.
// The pump drains the queue twice (after the agent slot and after the data slot); between the
// two it announces the data catalogue and answers a pending drop confirmation. A drain takes the
// whole queue and puts back, in order, what it does not handle.
//
//   asks.push_back(DropSchema{"sales"});
//   drains.first(asks, ports);  ...  drains.announce_catalogue(ports);  drains.answer_drop(ports);
//   drains.second(asks, ports);
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/velmar_client/app/frame_ports.hpp"
#include "app/velmar_client/app/pane_asks.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}

namespace velmar::velmar_client {

// Whose Share room an ask opens.
struct ShareTarget {
    enum class Kind : std::uint8_t { kAgent = 0, kView, kSchema };
    Kind kind = Kind::kAgent;
    std::string key, name;
    std::string tag, kind_label, icon;  // kView: the asset's kind, its word and icon name
};

// What the drains ask of the App, its windows and its slots.
class AskPorts {
public:
    virtual ~AskPorts() = default;
    virtual bool has_agent_creator_window() = 0;
    virtual bool has_agent_creator_pane() = 0;
    virtual bool agent_live() = 0;
    // Selects the channel in the Agent Creator pane and shows its window.
    virtual void review_session(std::string_view session_id, std::string_view title) = 0;
    // Builds the audience choices and opens the Share room for them.
    virtual void share(const ShareTarget& target) = 0;
    // Queues the Studio's command opening the asset in Define and turns the deck to the Studio.
    virtual void open_in_define(std::string_view asset_id) = 0;
    virtual bool has_root() = 0;
    // The root prompt shows something: a confirmation, the title ask or the viewer's own prompt.
    virtual bool root_prompt_taken() = 0;
    virtual bool title_ask_on_root() = 0;
    virtual void open_drop_confirm(std::string_view shortened_name) = 0;
    virtual std::optional<std::size_t> take_prompt_outcome() = 0;
    // The refusal text, or none when the drop was done or submitted.
    virtual std::optional<std::string> drop_schema(std::string_view schema) = 0;
    virtual bool data_live() = 0;
    // The live feed's catalogue schema names in catalogue order; none without a catalogue.
    virtual std::optional<std::vector<std::string>> catalogue_schemas() = 0;
    // The width of a prompt message line (13 px text, 18 px lines).
    virtual float message_width(std::string_view text) = 0;
    virtual std::shared_ptr<ui_shell::WorkerPool> worker_pool() = 0;
    virtual std::filesystem::path temp_folder() = 0;
    virtual void redraw(RedrawTarget target, std::string_view reason) = 0;
    virtual void say(std::string_view line) = 0;
};

class AskDrains {
public:
    static constexpr float kPromptMessageWidth = 440.0f - 2.0f * 16.0f;

    void first(AskQueue& asks, AskPorts& ports);
    // Only when the data slot moved: its live catalogue, once per change of the list.
    void announce_catalogue(AskPorts& ports);
    void answer_drop(AskPorts& ports);
    void second(AskQueue& asks, AskPorts& ports);

    const std::optional<std::string>& pending_drop() const { return pending_drop_schema_; }
    // A publish-now confirmation in the root prompt also keeps a drop waiting.
    void set_publish_pending(bool pending) { publish_pending_ = pending; }

private:
    bool open_drop(const DropSchema& ask, AskPorts& ports);
    void export_csv(const ExportCsv& ask, AskPorts& ports);

    std::optional<std::string> pending_drop_schema_;
    std::optional<std::vector<std::string>> announced_schemas_;
    bool publish_pending_ = false;
};

// Shortens a name until `width` says it fits: the last character gives way to one "…".
std::string shorten_to_width(std::string_view name, float limit, const std::function<float(std::string_view)>& width);

}  // namespace velmar::velmar_client
