#pragma once
// The persistence host booted on the mock corpus over a fake viewer, with its lines kept and a
// clock the test moves: the fixture of the host's tests and of the App's steps around it.
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/velmar_client/persist/host_step.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/tests/persist_fake_stage.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {

class PersistHostTest : public testing::Test {
protected:
    PersistHostTest() : xdg_("XDG_DATA_HOME", data_.path().string()) {
        clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(1'790'000'000'000)));
    }

    std::filesystem::path folder() const { return data_.path() / "VELMAR_TEST"; }

    void write_workspace(std::string_view user, const dashboard_persist::DashboardUserState& record) {
        ASSERT_TRUE(dashboard_persist::DashboardUserState::save(folder() / dashboard_persist::user_folder_name(user) / "workspace.json", record));
    }

    PersistHost& boot() {
        PersistServices services;
        services.clock = &clock_;
        services.say = said();
        services.stage = &stage_;
        services.set_aside = set_aside_;
        host_ = PersistHost::open_mock("TEST", std::move(services));
        pump();
        return *host_;
    }

    // One pass of the App's pump as far as the host goes.
    void pump(bool force_walk = false) {
        for (PanelId gone : run_persist_pass(*host_, stage_)) stage_.close(gone);
        host_->reconcile_all(stage_.stage(), force_walk);
        host_->show_next_dialog();
        if (auto closed = host_->close_flow_drained())
            for (PanelId panel : *closed) stage_.close(panel);
        if (host_->finish_flow()) stage_.clear();
    }
    void later(int ms) { clock_.advance(std::chrono::milliseconds(ms)); }
    // The panel the placements since the last call asked to select (the last such), once.
    std::optional<PanelId> take_selected() {
        std::optional<PanelId> selected;
        for (const PanelPlacement& placed : std::exchange(stage_.placed, {}))
            if (placed.select) selected = placed.panel;
        return selected;
    }

    PanelId panel_of(std::string_view doc_id) const {
        for (const auto& [panel, record] : host_->records())
            if (record.doc_id == doc_id) return panel;
        ADD_FAILURE() << "no panel shows " << doc_id;
        return 0;
    }
    // Keeps the host's lines; the record writer's thread reports its failures through it too.
    std::function<void(std::string_view)> said() {
        return [this](std::string_view line) {
            std::lock_guard guard(lines_lock_);
            lines_.emplace_back(line);
        };
    }
    bool logged(std::string_view text) const {
        std::lock_guard guard(lines_lock_);
        return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) { return line == text; });
    }
    // Presses the open dialog's button with this meaning.
    void press(DialogAnswer answer, std::optional<std::string> typed = std::nullopt) {
        ASSERT_TRUE(host_->open_dialog());
        const auto& buttons = host_->open_dialog()->buttons;
        const auto at = std::find_if(buttons.begin(), buttons.end(), [&](const ButtonMeaning& b) { return b.answer == answer; });
        ASSERT_NE(at, buttons.end()) << answer_name(answer);
        host_->answer_dialog(static_cast<std::size_t>(at - buttons.begin()), std::move(typed));
    }
    // Opens dashboards as the browser would, and lets them land.
    void open(std::initializer_list<std::string_view> ids) {
        for (std::string_view id : ids) host_->browser_request({BrowserRequest::Kind::kOpen, std::string(id)});
        pump();
    }

    test_support::TempDir data_;
    test_support::ScopedEnv xdg_;
    ManualClock clock_;
    testing_persist::FakeStage stage_;
    mutable std::mutex lines_lock_;
    std::vector<std::string> lines_;
    std::unique_ptr<PersistHost> host_;
    // Replaces the move aside of an unreadable stored file at the next boot when set.
    std::function<std::expected<std::filesystem::path, FileReplaceError>(const std::filesystem::path&)> set_aside_;
};

}  // namespace velmar::velmar_client
