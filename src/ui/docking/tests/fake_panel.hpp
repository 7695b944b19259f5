/*
 * Stands in for a real panel in dock tests: notifications from the dock append a short word to a
 * PanelLog, while queries return public fields that a test sets beforehand. Tests compare whole
 * call lists, so the wording and order of entries matter, and logging one more call can break
 * existing expectations.
 */
#pragma once
// A panel that records what the dock told it, with a shared log that outlives it so tests can
// see whether the dock destroyed or kept it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts.hpp"
#include "ui/docking/panel.hpp"

namespace velmar::docking::testing {

struct PanelLog {
    std::vector<std::string> calls;
    bool destroyed = false;
};

class FakePanel : public DockPanel {
public:
    // The default argument is evaluated at each construction, so panels made without a log do not
    // share one. The log must not be null, since the destructor writes through it.
    explicit FakePanel(std::shared_ptr<PanelLog> log = std::make_shared<PanelLog>(), std::string name = "")
        : log_(std::move(log)), name_(std::move(name)) {}
    ~FakePanel() override { log_->destroyed = true; }

    const std::string& name() const { return name_; }
    void set_hovered(bool on) override { log_->calls.push_back(on ? "hovered" : "unhovered"); }
    void set_key_focus(bool on) override { log_->calls.push_back(on ? "focused" : "unfocused"); }
    void cancel_gesture() override { log_->calls.push_back("cancel_gesture"); }
    // The payload is owned by this call and destroyed with its parameter, which sets destroyed in
    // the log of a fake payload.
    void take_payload(std::unique_ptr<DockPanel>, const DockStyle&, FontSystem&) override {
        log_->calls.push_back("take_payload");
    }
    void broadcast_component_flag(bool value) override { log_->calls.push_back(value ? "flag:1" : "flag:0"); }
    void refit_labels(FontSystem&) override { log_->calls.push_back("refit"); }
    Size min_size(const DockStyle&) const override { return min; }
    std::optional<std::uint64_t> signature() const override { return own_signature; }
    bool has_transient() const override { return transient; }
    std::optional<float> next_frame_in() const override { return frame_in; }
    PressResult press(Point, std::uint32_t, const DockStyle&, FontSystem&) override {
        log_->calls.push_back("press");
        return press_answer;
    }
    DragMoveOutcome drag_move(Point, const DockStyle&, FontSystem&) override {
        // Moving from the field leaves it null, so the payload is handed out once and later moves
        // report kHandled.
        if (payload_on_move) return {DragMoveOutcome::Kind::kPayload, std::move(payload_on_move)};
        return {DragMoveOutcome::Kind::kHandled, nullptr};
    }
    bool hover_move(Point at, const DockStyle&, FontSystem&) override {
        // An x of -10000 or less counts as the pointer having left, with its own log word and its
        // own answer.
        log_->calls.push_back(at.x <= -10000.0f ? "leave" : "move");
        return at.x <= -10000.0f ? leave_answer : hover_answer;
    }
    bool release() override {
        log_->calls.push_back("release");
        return true;
    }
    bool escape_unhovers() override { return escape; }
    bool pointer_leave() override { return ++pointer_leaves, false; }
    void set_maximized(bool on) override { log_->calls.push_back(on ? "maximized:1" : "maximized:0"); }

    Size min{};
    // Present by default, so a dock of untouched fakes has a layout signature.
    std::optional<std::uint64_t> own_signature = 1;
    bool transient = false;
    std::optional<float> frame_in;
    PressResult press_answer = PressResult::kCapture;
    std::unique_ptr<DockPanel> payload_on_move;  // handed out at the next button-held move
    bool escape = false;
    bool hover_answer = false, leave_answer = false;
    int pointer_leaves = 0;  // kept out of the call log: the dock tells every other pane on each hover

private:
    std::shared_ptr<PanelLog> log_;
    std::string name_;
};

}  // namespace velmar::docking::testing
