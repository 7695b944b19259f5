/*
 * Stands in for a real page so that a test can see which calls reach it. Calls are counted or
 * written into a PageLog that the test owns, while the answers come from public fields the test
 * sets beforehand. Apart from paint, which clears the changed flag, no call alters those fields,
 * so an answer holds until the test changes it.
 */
#pragma once
// A deck page that counts what the deck asks of it and answers from fields the test sets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/velmar_client/deck/deck_page.hpp"

namespace velmar::velmar_client::testing_deck {

struct PageLog {
    int layouts = 0, paints = 0, overlays = 0, leaves = 0, cancels = 0, restyles = 0;
    std::vector<std::string> calls;  // pointer calls with their page point
    std::vector<std::string> keys;   // the text of every key event and typed text, in order
    std::vector<bool> carets;
    float layout_width = 0.0f;
};

class FakePage final : public DeckPage {
public:
    // Keeps a reference, so the log must outlive the page; it can still be read once the page is
    // gone.
    explicit FakePage(PageLog& log) : log_(log) {}

    bool layout(float width, float, const HeaderMetrics&, FontSystem&) override {
        ++log_.layouts;
        // Holds the latest width only; earlier layouts survive just in the count.
        log_.layout_width = width;
        return true;
    }
    float header_extent() const override { return extent; }
    bool header_hit(ui_paint::Point) const override { return true; }
    bool popup_open() const override { return popup; }
    void paint(ui_paint::PaintSink& sink, const ui_paint::Rect& content, float, FontSystem&) override {
        ++log_.paints;
        sink.fill_rect(content, ui_paint::Rgba{10, 20, 30, 1.0f});
        // Painting settles the page: needs_paint answers false from here until the test sets
        // changed again. An overlay paint leaves the flag alone.
        changed = false;
    }
    void paint_overlay(ui_paint::PaintSink&, const ui_paint::Rect&, float, FontSystem&) override { ++log_.overlays; }
    void press(ui_paint::Point at, FontSystem&, std::uint32_t = 0) override { note("press", at); }
    bool pointer_move(ui_paint::Point at, FontSystem&) override {
        note("move", at);
        return true;
    }
    void release(ui_paint::Point at, FontSystem&) override { note("release", at); }
    void cancel(FontSystem&) override { ++log_.cancels; }
    bool leave(FontSystem&) override {
        ++log_.leaves;
        return true;
    }
    bool wheel(ui_paint::Point at, float, std::uint32_t, FontSystem&) override {
        note("wheel", at);
        return true;
    }
    bool key(const platform::Event& event, FontSystem&) override {
        // Logged before answering, so a key the page declines is still seen in the log.
        log_.keys.push_back(event.text);
        return takes_keys;
    }
    bool takes_text() const override { return text_field; }
    // Elapsed time is ignored, so the animation runs until the test clears the flag.
    bool tick(float) override { return animating; }
    bool needs_paint() const override { return changed; }
    std::optional<std::uint64_t> caret_focus() const override { return focus; }
    void set_caret(bool visible) override { log_.carets.push_back(visible); }
    std::uint8_t cursor_at(ui_paint::Point at) const override {
        constexpr std::uint8_t kColumnResize = 0;
        // Both edges count: with a divider at 100, x from 98 to 102 gives the resize cursor and
        // 103 the arrow. With no divider set it is the arrow everywhere.
        return divider_x && at.x >= *divider_x - 2.0f && at.x <= *divider_x + 2.0f ? kColumnResize : kCursorArrow;
    }
    void restyle(FontSystem&) override { ++log_.restyles; }

    float extent = 0.0f;
    bool changed = false, takes_keys = false, animating = false, text_field = false, popup = false;
    std::optional<std::uint64_t> focus;
    std::optional<float> divider_x;  // a column divider at this page x answers the column-resize cursor

private:
    void note(const char* what, ui_paint::Point at) {
        // The casts drop the fraction, so a press at (12.9, 40.2) is logged as "press 12,40" and
        // tests can compare plain strings.
        log_.calls.push_back(std::string(what) + " " + std::to_string(static_cast<int>(at.x)) + "," +
                             std::to_string(static_cast<int>(at.y)));
    }
    PageLog& log_;
};

}  // namespace velmar::velmar_client::testing_deck
