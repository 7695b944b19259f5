// The dialog layer over a dashboard window: only the highest open dialog hears the pointer, the
// wheel and the cursor question; the picker's choice waits for the host as an audience change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/velmar_client/windows/dialog_layer.hpp"

using namespace velmar::velmar_client;

namespace {

// Five fakes stand in for the dialogs of a DialogLayer, and all append "name event" to one log, so
// a single comparison shows who was called, with what and in which order. A test sets the public
// open, answer and moving fields, sends input to the layer, then reads the log or what the layer
// returned. The tests build a fresh fixture, or one per table row, so no open flag, log line or
// caret phase leaks between cases.
class LayerDialogFake final : public LayerDialog {
public:
    explicit LayerDialogFake(std::string name) : name_(std::move(name)) {}
    bool is_open() const override { return open; }
    bool pointer_move(float, float) override {
        heard("move");
        return true;
    }
    std::optional<std::size_t> pointer_up(float, float) override {
        heard("up");
        return answer;
    }
    void scroll(float, float, float delta) override { heard("scroll " + std::to_string(static_cast<int>(delta))); }
    std::optional<CursorShape> cursor_at(float, float) override {
        heard("cursor");
        return CursorShape::kPointer;
    }
    void pointer_left() override { heard("left"); }
    bool animate(float) override { return moving; }

    bool open = false, moving = false;
    std::optional<std::size_t> answer;
    // Has to be set before the first event, because heard() writes through it unchecked;
    // DialogLayerFixture does so for all five.
    std::vector<std::string>* log = nullptr;

private:
    void heard(const std::string& what) { log->push_back(name_ + " " + what); }
    std::string name_;
};

struct DialogLayerFixture {
    std::vector<std::string> log;
    // Declared ahead of the layer, which is built from their addresses: members are constructed in
    // this order and destroyed in reverse.
    LayerDialogFake picker{"picker"}, share{"share"}, settings{"settings"}, menu{"menu"}, configure{"configure"};
    // The position decides the rank: picker highest, then share, settings and menu, with configure
    // as the fallback. Swapping two entries changes who hears the input.
    DialogLayer layer{{&picker, &share, &settings, &menu, &configure}};
    DialogLayerFixture() {
        for (LayerDialogFake* dialog : {&picker, &share, &settings, &menu, &configure}) dialog->log = &log;
    }
};

}  // namespace

TEST(DialogLayer, OnlyTheTopDialogHearsThePointer) {
    struct Case {
        const char* label;
        bool picker, share, settings, menu;
        const char* heard;
    };
    const Case cases[] = {
        {"both share and picker: the picker", true, true, false, false, "picker"},
        {"share over settings", false, true, true, true, "share"},
        {"settings over the menu", false, false, true, true, "settings"},
        {"the menu", false, false, false, true, "menu"},
        {"nothing open: the configure dialog", false, false, false, false, "configure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DialogLayerFixture f;
        // configure.open stays false in all rows, so the last one shows that configure is reached
        // without being open.
        f.picker.open = c.picker, f.share.open = c.share, f.settings.open = c.settings, f.menu.open = c.menu;
        f.layer.pointer_move(1, 2);
        f.layer.pointer_up(1, 2);
        // The whole log is compared, so an extra call to a lower dialog fails the row as surely as
        // a missing one.
        EXPECT_EQ(f.log, (std::vector<std::string>{std::string(c.heard) + " move", std::string(c.heard) + " up"}));
    }
}

TEST(DialogLayer, WheelAndCursorRules) {
    DialogLayerFixture f;
    f.layer.scroll(0, 0, 1, false);  // the configure dialog scrolls 60 px the other way
    f.share.open = true;
    f.layer.scroll(0, 0, 2, true);  // flagged: the sharing dialog ignores it
    f.layer.scroll(0, 0, 2, false);
    f.picker.open = true;
    f.layer.scroll(0, 0, 2, false);  // the picker takes no wheel
    f.picker.open = f.share.open = false;
    f.menu.open = true;
    EXPECT_EQ(f.layer.cursor_at(0, 0), CursorShape::kPointer);  // the menu has none: the configure dialog's
    // Five calls were made but three lines remain: the flagged wheel and the one over the picker
    // left no trace. One wheel step reached configure as 1 * -60 = -60, while share got its 2
    // unchanged.
    EXPECT_EQ(f.log, (std::vector<std::string>{"configure scroll -60", "share scroll 2", "configure cursor"}));
    f.log.clear();
    f.layer.pointer_left();
    EXPECT_EQ(f.log.size(), 5u);  // every dialog forgets the pointer
    // One moving dialog is enough for animate() to report true, though settings is not open here.
    f.settings.moving = true;
    EXPECT_TRUE(f.layer.animate(0.016f));
}

TEST(DialogLayer, APickerChoiceBecomesAnAudienceChangeOnlyWithASubject) {
    DialogLayerFixture f;
    f.picker.open = true;
    f.picker.answer = 2;
    f.layer.pointer_up(0, 0);
    EXPECT_EQ(f.layer.take_audience_change(), std::nullopt);  // no subject recorded
    f.layer.set_picker_subject("dash-7");
    f.layer.pointer_up(0, 0);
    f.picker.answer = 1;
    f.layer.set_picker_subject("dash-8");
    f.layer.pointer_up(0, 0);  // replaces the change not taken yet
    // Two choices were made after a subject was set, ("dash-7", 2) and ("dash-8", 1); the later
    // one is held, and taking it empties the slot.
    EXPECT_EQ(f.layer.take_audience_change(), (LayerAudienceChange{"dash-8", 1}));
    EXPECT_EQ(f.layer.take_audience_change(), std::nullopt);
    // The menu's row comes back to the caller.
    f.picker.open = false;
    f.menu.open = true;
    f.menu.answer = 4;
    EXPECT_EQ(f.layer.pointer_up(0, 0), 4u);
}

TEST(DialogLayer, TheCaretBlinksEvery530MsAndStaysLitBefore1970) {
    DialogLayerFixture f;
    // The phase changes at multiples of 530: 529 / 530 = 0 keeps the caret lit and returns false,
    // 530 / 530 = 1 turns it off and returns true for the change.
    EXPECT_FALSE(f.layer.update_caret(529));
    EXPECT_TRUE(f.layer.update_caret(530));
    EXPECT_FALSE(f.layer.caret_visible());
    // No time counts as clock 0, the lit phase; the result is true because the caret was dark just
    // before.
    EXPECT_TRUE(f.layer.update_caret(std::nullopt));
    EXPECT_TRUE(f.layer.caret_visible());
    EXPECT_EQ(f.layer.caret_clock(), 0u);
    EXPECT_TRUE(DialogLayer::light_base({1, 1, 1}));
    EXPECT_FALSE(DialogLayer::light_base({0.05f, 0.05f, 0.06f}));
}
