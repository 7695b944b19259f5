// The words and buttons of the persistence host's questions.
#include <gtest/gtest.h>

#include "app/velmar_client/persist/dialogs.hpp"

namespace velmar::velmar_client {
namespace {

// The text is built a line at a time. With no popped-out windows that line is left out altogether,
// while zero unsaved dashboards still gets a sentence of its own. Each count picks its own verb,
// so {3, 1, 2} reads "1 of them is" but "2 have".
TEST(PersistDialogs, CloseAllCountsItsDashboardsLineByLine) {
    constexpr std::tuple<std::size_t, std::size_t, std::size_t, std::string_view> kCases[] = {
        {1, 0, 0, "1 dashboard will close; the saved records stay in Browse.\nNothing has unsaved changes."},
        {3, 1, 2,
         "3 dashboards will close; the saved records stay in Browse.\n1 of them is in a popped-out window.\n2 have "
         "unsaved changes -- you'll be asked about each."},
        {4, 2, 1,
         "4 dashboards will close; the saved records stay in Browse.\n2 of them are in a popped-out window.\n1 has "
         "unsaved changes -- you'll be asked about each."},
    };
    for (const auto& [dashboards, popped, unsaved, message] : kCases) {
        const DialogView view = dialog_view(CloseAll{dashboards, popped, unsaved}, "");
        EXPECT_EQ(view.message, message);
    }
}

TEST(PersistDialogs, NamesAreElidedByCharactersAndPeopleByTheirFirstWord) {
    // The ellipsis counts toward the limit: 30 characters at a limit of 22 keep the first 21 plus
    // the ellipsis.
    EXPECT_EQ(elide_chars("abcdefghijklmnopqrstuvwxyz0123", 22), "abcdefghijklmnopqrstu\u2026");
    // This is exactly 22 characters but 27 bytes in UTF-8, so a limit counted in bytes would cut a
    // name that fits.
    EXPECT_EQ(elide_chars("\u00e9t\u00e9 \u00e0 la plage d\u00e9j\u00e0 vu", 22), "\u00e9t\u00e9 \u00e0 la plage d\u00e9j\u00e0 vu");
    // The literal is split because a hex escape takes in every hex digit after it, and c, d, e and
    // f are hex digits.
    EXPECT_EQ(elide_chars("ab\xff" "cdef", 4), "ab\xff\u2026");  // a malformed byte is one character
    // Leading no-break spaces are skipped like plain ones.
    EXPECT_EQ(first_word("  \u00a0Ada Lovelace"), "Ada");
    EXPECT_EQ(first_word(" \t "), "");

    // The title elides the dashboard's name but gives the owner's in full; the message uses only
    // the owner's first word.
    const DialogView gate = dialog_view(ForkGate{"abcdefghijklmnopqrstuvwxyz0123", "Sixteen chars ok", 7}, "");
    EXPECT_EQ(gate.title, "'abcdefghijklmnopqrstu\u2026' is Sixteen chars ok's");
    EXPECT_NE(gate.message.find("\nSixteen's future changes;"), std::string::npos);
    // An owner name of nothing but spaces has no first word, so the message falls back to "the
    // owner".
    const DialogView blank = dialog_view(ForkGate{"Risk", "   ", 7}, "");
    EXPECT_NE(blank.message.find("\nthe owner's future changes;"), std::string::npos);
    const DialogView visit = dialog_view(Visit{" ", " "}, "");
    EXPECT_NE(visit.message.find("\nthem's open as followed"), std::string::npos);
    const DialogView fork = dialog_view(NamePrompt{"Risk (me)", 7, NameFlow::kFork}, "Portfolio Manager");
    EXPECT_EQ(fork.message,
              "You'll get your own dashboard. It won't follow\nPortfolio's changes; theirs stays as it is.\nNames are "
              "unique per owner, case-insensitively.");
    // The suggested name reaches the input field unchanged, ready to be edited.
    EXPECT_EQ(fork.input, "Risk (me)");
}

TEST(PersistDialogs, EnterChoosesTheSafeButtonWhereAMistakeCostsWork) {
    struct Case {
        PersistAsk ask;
        std::string_view enter_label;
        DialogAnswer enter_answer;
    };
    const Case kCases[] = {
        {Delete{"d-1", "Risk"}, "Cancel", DialogAnswer::kCancelFlow},
        {CloseAll{2, 0, 1}, "Cancel", DialogAnswer::kCancelFlow},
        {RetryNotice{"Could not list dashboards", "x", RetryTarget{ListingKind::kBrowseListing}}, "Dismiss",
         DialogAnswer::kAcknowledge},
        {DirtyGate{"Risk", "", 1, 1}, "Save", DialogAnswer::kSaveVersion},
        {Conflict{"Risk", 1, 3, 5}, "Save As\u2026", DialogAnswer::kNamePrompt},
    };
    for (const Case& c : kCases) {
        const DialogView view = dialog_view(c.ask, "");
        SCOPED_TRACE(view.title);
        // Buttons and answers are parallel lists read with the same index below, so a length
        // mismatch has to stop the case here.
        ASSERT_EQ(view.answers.size(), view.buttons.size());
        EXPECT_EQ(view.buttons.at(view.default_button).label, c.enter_label);
        EXPECT_EQ(view.answers.at(view.default_button).answer, c.enter_answer);
    }
}

TEST(PersistDialogs, EachKindOfUnsavedDashboardAsksItsOwnQuestion) {
    struct Case {
        std::uint8_t kind;
        std::string_view title;
        std::string_view first_button;
        NameFlow flow;
    };
    const Case kCases[] = {
        {0, "'Risk' was never saved", "Save\u2026", NameFlow::kScratchCreate},
        {1, "Save changes to 'Risk'?", "Save", NameFlow::kSaveAs},
        {2, "'Risk' belongs to Bob", "Save As Mine\u2026", NameFlow::kFork},
    };
    for (const Case& c : kCases) {
        // Without the cast the std::uint8_t would be streamed as a character, not a number.
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind));
        const DialogView view = dialog_view(DirtyGate{"Risk", "Bob", 1, c.kind}, "");
        EXPECT_EQ(view.title, c.title);
        EXPECT_EQ(view.buttons.at(0).label, c.first_button);
        // Kind 1 saves directly without asking for a name, so its flow in the table is never
        // compared.
        if (c.kind != 1) EXPECT_EQ(view.answers.at(0), (ButtonMeaning{DialogAnswer::kNamePrompt, c.flow}));
    }
}

TEST(PersistDialogs, VersionsAreFilledIntoTheirTexts) {
    // The new version follows the latest, not the restored one: restoring v3 when the latest is v9
    // commits v10.
    EXPECT_EQ(dialog_view(Restore{"d-1", "Risk", 3, 9}, "").message,
              "v3 is committed again as the new v10 --\nhistory is never rewritten.");
    EXPECT_EQ(dialog_view(Conflict{"Risk", 1, 3, 5}, "").message,
              "Your changes are based on v3; the latest is v5.\nSave As keeps your changes as a new dashboard;\nReload "
              "discards them and shows the latest.");
    // An empty owner changes nothing for kind 1, whose title names only the dashboard.
    EXPECT_EQ(dialog_view(DirtyGate{"Risk", "", 1, 1}, "").title, "Save changes to 'Risk'?");
}

}  // namespace
}  // namespace velmar::velmar_client
