#pragma once
// Fakes of the App's neighbours that are reached through its ports (viewer, deck, hosted pane,
// tool pane, persistence host): each records the calls it received.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/init/viewer_switches.hpp"

namespace velmar::test_support {

using velmar_client::Fonts;

// Names the calls in order ("metrics", "scale", "fonts", "theme 1", ...).
struct CallLog {
    std::vector<std::string> calls;
    void add(std::string call) { calls.push_back(std::move(call)); }
};

class FakeViewer final : public velmar_client::ViewerPort {
public:
    explicit FakeViewer(CallLog& log) : log_(log) {}
    void set_metrics(const velmar_client::ViewerMetrics& metrics) override {
        last_metrics = metrics;
        log_.add("metrics");
    }
    void set_text_scale(const velmar_client::TextScale& scale) override {
        last_scale = scale;
        log_.add("scale");
    }
    void relayout_text(const Fonts&) override { log_.add("fonts"); }
    std::uint64_t set_theme(std::uint64_t index) override {
        theme = index % 3;
        log_.add("theme " + std::to_string(theme));
        return theme;
    }
    bool grid() const override { return grid_on; }
    void set_grid_layout() override {
        grid_on = true;
        log_.add("grid");
    }
    bool set_clocks(std::span<const velmar_client::ClockRow> rows) override {
        const bool changed = !std::equal(rows.begin(), rows.end(), clocks.begin(), clocks.end());
        clocks.assign(rows.begin(), rows.end());
        return changed;
    }
    bool set_connection_status(std::string_view text, std::string_view, std::uint8_t tone) override {
        const bool changed = status != text || status_tone != tone;
        status = text;
        status_tone = tone;
        return changed;
    }

    velmar_client::ViewerMetrics last_metrics{};
    velmar_client::TextScale last_scale{};
    std::uint64_t theme = 0;
    bool grid_on = false;
    std::vector<velmar_client::ClockRow> clocks;
    std::string status;
    std::uint8_t status_tone = 0;

private:
    CallLog& log_;
};

class FakeDeck final : public velmar_client::DeckPort {
public:
    explicit FakeDeck(CallLog& log) : log_(log) {}
    void relayout_fonts(const Fonts&) override { log_.add("deck fonts"); }
    void apply_look(const velmar_client::LookCell& look) override {
        log_.add(look.reduced_motion ? "deck reduced" : "deck full");
    }

private:
    CallLog& log_;
};

class FakeHostedPane final : public velmar_client::HostedPanePort {
public:
    explicit FakeHostedPane(CallLog& log) : log_(log) {}
    void select_look(std::uint64_t size, std::uint64_t font, bool reduced) override {
        log_.add("select " + std::to_string(size) + " " + std::to_string(font) + (reduced ? " reduced" : " full"));
    }
    void relayout_fonts(const Fonts&) override { log_.add("pane fonts"); }
    void select_theme(std::uint64_t index) override { log_.add("pane theme " + std::to_string(index)); }

private:
    CallLog& log_;
};

class FakeToolPane final : public velmar_client::ToolPanePort {
public:
    explicit FakeToolPane(CallLog& log) : log_(log) {}
    void relayout_fonts(const Fonts&) override { log_.add("tool fonts"); }

private:
    CallLog& log_;
};

class FakePersistHost final : public velmar_client::PersistHostPort {
public:
    velmar_client::WorkspaceLook workspace_look() const override { return record; }
    void record_look(std::string_view size, std::string_view font, std::string_view motion) override {
        looks.push_back(std::string(size) + "/" + std::string(font) + "/" + std::string(motion));
    }
    void record_theme(std::string_view theme) override { themes.emplace_back(theme); }
    std::pair<std::string, std::string> principal() const override { return {"mock", "mock@example.org"}; }
    std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point,
                                                                       std::chrono::nanoseconds) const override {
        return deadline;
    }
    void request_quit() override { ++quits; }

    std::optional<std::chrono::steady_clock::time_point> deadline;
    int quits = 0;

    velmar_client::WorkspaceLook record;
    std::vector<std::string> looks, themes;
};

// The environment as a fixed table of variables.
inline velmar_client::Lookup lookup_from(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

}  // namespace velmar::test_support
