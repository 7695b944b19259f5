// Typing into a field while the window also has letters of its own: the key of a character a field
// takes as text belongs to the field alone, the blank is typed once, and a prompt's one-line field
// takes the usual editing keys.
#include <gtest/gtest.h>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/tests/deck_page_fake.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "paint/ui_paint/theme.hpp"
#include "platform/event_loop.hpp"
#include "tests/support/paint/recording_sink.hpp"

using namespace velmar::velmar_client;

namespace typing_keys_test {

constexpr std::uint32_t kShift = 0x4, kCtrl = 0x20, kAlt = 0x100;

velmar::platform::FontSystem& fonts() { return velmar::ui_paint::testing_fonts::fonts(); }

TEST(TypingKeys, WhichPressedKeysComeBackAsText) {
    struct Case {
        const char* name;
        std::uint32_t modifiers;
        bool types;
    };
    const Case cases[] = {
        {"T", 0, true},         {"T", kShift, true},      {"Space", 0, true},   {"9", 0, true},
        {"T", kAlt, true},      {"T", kCtrl, false},      {"Space", kCtrl, false},
        {"Left", 0, false},     {"Return", 0, false},     {"Escape", 0, false}, {"F12", 0, false},
        {"Backspace", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " with modifiers " << c.modifiers);
        EXPECT_EQ(types_text(key_event_from_name(c.name, true, false), c.modifiers), c.types);
    }
    EXPECT_FALSE(types_text(key_event_from_name("T", false, false), 0)) << "a release types nothing";
}

// A shown page with a field that has the keyboard claims the key of every character it will be
// typed, so T, M, V and the blank never also reach the window; without such a field they pass on,
// and Ctrl+T, F12 and Escape pass on either way.
TEST(TypingKeys, APagesFieldClaimsTheKeysOfWhatItIsTyped) {
    struct Case {
        const char* name;
        std::uint32_t modifiers;
        bool field;
        bool taken;
    };
    const Case cases[] = {
        {"T", 0, true, true},        {"M", 0, true, true},     {"V", kShift, true, true}, {"Space", 0, true, true},
        {"T", kCtrl, true, false},   {"F12", 0, true, false},  {"Escape", 0, true, false},
        {"T", 0, false, false},      {"Space", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " modifiers " << c.modifiers << (c.field ? " field" : " no field"));
        testing_deck::PageLog log;
        auto page = std::make_unique<testing_deck::FakePage>(log);
        page->text_field = c.field;
        Deck deck([] { return velmar::ui_paint::Theme::light_palette(); }, false,
                  std::make_shared<velmar::test_support::SquareIcons>());
        deck.add_page(std::move(page));
        deck.set_reduced_motion(true);
        ASSERT_TRUE(deck.go_to_section(1));
        velmar::platform::Event event;
        event.kind = velmar::platform::EventKind::kKey;
        event.flag = true;
        event.text = c.name;
        event.modifiers = c.modifiers;
        EXPECT_EQ(deck.key(event, fonts()), c.taken);
    }
}

// A prompt with a field, fed as the window feeds it: each pressed key through `prompt_key`, each
// text event pasted.
class PromptTyping : public testing::Test {
protected:
    PromptTyping() {
        velmar::ui_frames::PromptSpec spec;
        spec.title = "Rename";
        spec.input = "";
        spec.buttons = {velmar::ui_frames::DialogButton::primary("Rename"), velmar::ui_frames::DialogButton::plain("Cancel")};
        spec.default_index = 0;
        spec.cancel_index = 1;
        prompt_.open(std::move(spec), fonts());
    }
    void press(const char* name, std::uint32_t modifiers = 0) {
        PromptEditor editor(prompt_, fonts());
        prompt_key(editor, key_event_from_name(name, true, false), (modifiers & kShift) != 0, (modifiers & kCtrl) != 0,
                   {[this] { return clipboard_; }, [this](const std::string& text) { clipboard_ = text; }});
    }
    // A person's typing: a key and its text event for each character.
    void type(std::string_view text) {
        for (char letter : text) {
            press(letter == ' ' ? "Space" : std::string(1, letter).c_str());
            PromptEditor(prompt_, fonts()).paste(std::string(1, letter));
        }
    }
    std::string text() const { return prompt_.input() ? prompt_.input()->text() : std::string("(no field)"); }

    velmar::ui_frames::Prompt prompt_;
    std::optional<std::string> clipboard_;
};

TEST_F(PromptTyping, TheBlankIsTypedOnce) {
    type("Positions renamed");
    EXPECT_EQ(text(), "Positions renamed");
}

TEST_F(PromptTyping, TheOneLineFieldTakesTheUsualEditingKeys) {
    type("Limits EOD");
    press("A", kCtrl);
    type("Risk");
    EXPECT_EQ(text(), "Risk") << "Ctrl+A then typing replaces the whole text";

    type(" desk view");
    press("Left", kCtrl);
    press("Left", kCtrl);
    press("Backspace");
    EXPECT_EQ(text(), "Riskdesk view") << "Ctrl+Left moves a word at a time";

    press("End");
    press("Left", kCtrl | kShift);
    press("X", kCtrl);
    EXPECT_EQ(clipboard_, "view");
    EXPECT_EQ(text(), "Riskdesk ") << "Ctrl+X takes the selection out";

    press("Home");
    press("Delete");
    press("V", kCtrl);
    EXPECT_EQ(text(), "viewiskdesk ") << "Delete removes forward; Ctrl+V pastes at the caret";

    press("Home");
    press("Right", kShift);
    press("C", kCtrl);
    EXPECT_EQ(clipboard_, "v");
    EXPECT_EQ(text(), "viewiskdesk ") << "Ctrl+C leaves the text";
}

}  // namespace typing_keys_test
