/*
 * Turns the ask the host has open into a title, a message, buttons and the meaning of each button.
 * dialog_view finds which alternative the ask holds, then builds the view in place or passes it to
 * a helper for that kind. Each view is put together by a Builder chain that ends in keys, which
 * names the buttons for Enter and Escape and moves the result out. No state is kept between calls,
 * so the view depends only on the ask and the fork owner's name.
 */
#include "app/velmar_client/persist/dialogs.hpp"

#include <cassert>

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace velmar::velmar_client {

using ui_frames::DialogButton;
using A = DialogAnswer;

// The ellipsis counts towards the limit: with limit 4, "abcd" comes back whole and "abcdef"
// becomes "abc…".
std::string elide_chars(std::string_view text, std::size_t limit) {
    if (utf8::first_chars(text, limit).size() == text.size()) return std::string(text);
    // A limit of 0 is handled apart because limit - 1 would wrap around to a huge unsigned value;
    // any text that is not empty then becomes the ellipsis alone.
    return std::string(utf8::first_chars(text, limit == 0 ? 0 : limit - 1)) + "\u2026";
}

// The result is a view into the given text and lives no longer than it. For "  Ann Lee" the start
// moves to 2 and the end to 5, which gives "Ann"; text of white space alone gives an empty view.
std::string_view first_word(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // The length is in bytes, as one white space character may take several in UTF-8; 0 means
        // that the word starts here.
        const std::size_t space = unicode::white_space_length(text, at);
        if (space == 0) break;
        at += space;
    }
    // The end advances by whole UTF-8 sequences, so the word is never cut inside a character.
    std::size_t end = at;
    while (end < text.size() && unicode::white_space_length(text, end) == 0) end += utf8::sequence_length(text, end);
    return text.substr(at, end - at);
}

namespace {

// Only the text is reduced to its first word; the fallback is taken whole, and the limit applies
// to whichever was chosen.
std::string word_or(std::string_view text, std::string_view fallback, std::size_t limit) {
    const std::string_view word = first_word(text);
    return elide_chars(word.empty() ? fallback : word, limit);
}

// Collects a view through chained calls. The chain has to end with keys, which empties the
// builder.
struct Builder {
    DialogView view;
    Builder(std::string title, std::string message) {
        view.title = std::move(title);
        view.message = std::move(message);
    }
    // Label and meaning are appended together, so the same index always finds both. Adding to one
    // list alone would give later buttons the wrong meaning.
    Builder& button(DialogButton button, ButtonMeaning meaning) {
        view.buttons.push_back(std::move(button));
        view.answers.push_back(meaning);
        return *this;
    }
    Builder& input(std::string text) {
        view.input = std::move(text);
        return *this;
    }
    // Both arguments are positions in the order of the button calls, counted from 0, and are not
    // checked against the number of buttons. Adding or moving a button means adjusting them.
    DialogView keys(std::size_t enter, std::size_t escape) {
        view.default_button = enter;
        view.cancel_button = escape;
        // The view is a member, so without the move it would be copied on return.
        return std::move(view);
    }
};

constexpr ButtonMeaning kCancel{A::kCancelFlow};
constexpr ButtonMeaning kOk{A::kAcknowledge};
constexpr std::string_view kUniqueNames = "Names are unique per owner, case-insensitively.";

// The kind selects the wording and the flow that a new name starts: kSaveAs for 1, kFork for 2 and
// kScratchCreate otherwise. Kind 1 alone has four buttons, which puts its Cancel at index 3
// instead of 2.
DialogView unsaved(const DirtyGate& ask) {
    if (ask.kind == 1)
        return Builder(fmt::format("Save changes to '{}'?", ask.name),
                       "You changed this dashboard's definition.\nSave writes a new version; Discard keeps the last saved "
                       "one.")
            .button(DialogButton::primary("Save"), {A::kSaveVersion})
            .button(DialogButton::plain("Save As\u2026"), {A::kNamePrompt, NameFlow::kSaveAs})
            .button(DialogButton::danger("Discard"), {A::kDiscard})
            .button(DialogButton::plain("Cancel"), kCancel)
            .keys(0, 3);
    if (ask.kind == 2)
        return Builder(fmt::format("'{}' belongs to {}", ask.name, ask.who),
                       "Your changes can become your own dashboard (a fork),\nor be discarded -- the original keeps "
                       "tracking\nthe owner's latest.")
            .button(DialogButton::primary("Save As Mine\u2026"), {A::kNamePrompt, NameFlow::kFork})
            .button(DialogButton::danger("Discard"), {A::kDiscard})
            .button(DialogButton::plain("Cancel"), kCancel)
            .keys(0, 2);
    // With NDEBUG defined the assert is gone, and any other kind also gets the wording below.
    assert(ask.kind == 0 && "an unsaved ask is about a layout never stored (0), the user's own (1) or another's (2)");
    return Builder(fmt::format("'{}' was never saved", ask.name),
                   "Save it as a dashboard, or discard it.\nDiscarded scratch dashboards are gone for good.")
        .button(DialogButton::primary("Save\u2026"), {A::kNamePrompt, NameFlow::kScratchCreate})
        .button(DialogButton::danger("Discard"), {A::kDiscard})
        .button(DialogButton::plain("Cancel"), kCancel)
        .keys(0, 2);
}

// With 3 dashboards, 1 in a satellite and 2 asks, the message reads "3 dashboards will close", "1
// of them is in a popped-out window" and "2 have unsaved changes", each on its own line. Each
// count picks its own singular or plural.
DialogView close_all(const CloseAll& ask) {
    std::string message = fmt::format("{} {} will close; the saved records stay in Browse.", ask.dashboards,
                                      ask.dashboards == 1 ? "dashboard" : "dashboards");
    // A count of zero drops this line entirely, whereas zero asks still get a line saying that
    // nothing is unsaved.
    if (ask.in_satellites != 0)
        message += fmt::format("\n{} of them {} in a popped-out window.", ask.in_satellites,
                               ask.in_satellites == 1 ? "is" : "are");
    if (ask.asks != 0)
        message += fmt::format("\n{} {} unsaved changes -- you'll be asked about each.", ask.asks,
                               ask.asks == 1 ? "has" : "have");
    else
        message += "\nNothing has unsaved changes.";
    // Enter and Escape both land on Cancel, so closing everything takes a deliberate choice of the
    // first button.
    return Builder("Close all dashboards", std::move(message))
        .button(DialogButton::danger("Close all"), {A::kProceedClose})
        .button(DialogButton::plain("Cancel"), kCancel)
        .keys(1, 1);
}

// The flow changes only the title and message; the field and the buttons are common to all three.
// The switch has no default, so a new flow without a case would show an empty title and message.
DialogView name_prompt(const NamePrompt& ask, std::string_view fork_owner) {
    std::string title, message;
    switch (ask.flow) {
        case NameFlow::kScratchCreate: title = "Name this dashboard"; message = kUniqueNames; break;
        case NameFlow::kSaveAs: title = "Save As"; message = kUniqueNames; break;
        case NameFlow::kFork:
            title = "Make my copy";
            message = fmt::format("You'll get your own dashboard. It won't follow\n{}'s changes; theirs stays as it is.\n{}",
                                  word_or(fork_owner.empty() ? "the owner" : fork_owner, "the owner", 20), kUniqueNames);
            break;
    }
    // Create carries no flow in its meaning, unlike the kNamePrompt buttons that lead to this
    // prompt.
    return Builder(std::move(title), std::move(message))
        .input(ask.proposed)
        .button(DialogButton::primary("Create"), {A::kCommitName})
        .button(DialogButton::plain("Cancel"), kCancel)
        .keys(0, 1);
}

// Describing and renaming both answer with kCommitMeta, so the button's meaning alone does not
// tell them apart; the describe flag in the ask does.
DialogView meta_edit(const EditDetails& ask) {
    if (ask.describe)
        return Builder(fmt::format("Describe '{}'", ask.name), "The description shows in the browser listing.")
            .input(ask.current)
            .button(DialogButton::primary("Save"), {A::kCommitMeta})
            .button(DialogButton::plain("Cancel"), kCancel)
            .keys(0, 1);
    return Builder(fmt::format("Rename '{}'", ask.name), fmt::format("Metadata only -- no new version.\n{}", kUniqueNames))
        .input(ask.current)
        .button(DialogButton::primary("Rename"), {A::kCommitMeta})
        .button(DialogButton::plain("Cancel"), kCancel)
        .keys(0, 1);
}

}  // namespace

// A variant holds one alternative at a time, so the order of these tests does not affect the
// result. The views returned own their strings.
DialogView dialog_view(const PersistAsk& ask, std::string_view fork_owner) {
    if (const auto* notice = std::get_if<WriteFailed>(&ask))
        return Builder(notice->title, notice->text).button(DialogButton::primary("OK"), kOk).keys(0, 0);
    // Both keys choose Dismiss, so pressing Enter does not retry. Dismiss has the same meaning as
    // the OK button of a plain notice.
    if (const auto* failed = std::get_if<RetryNotice>(&ask))
        return Builder(failed->title, failed->message)
            .button(DialogButton::primary("Retry"), {A::kRetry})
            .button(DialogButton::plain("Dismiss"), kOk)
            .keys(1, 1);
    if (const auto* ask_unsaved = std::get_if<DirtyGate>(&ask)) return unsaved(*ask_unsaved);
    if (const auto* confirm = std::get_if<CloseAll>(&ask)) return close_all(*confirm);
    // The title shows the owner's name up to 16 characters, the message just its first word: "Ann
    // Lee" appears in full above and as "Ann" below. There is no Cancel here, so Escape means
    // Undo.
    if (const auto* gate = std::get_if<ForkGate>(&ask))
        return Builder(fmt::format("'{}' is {}'s", elide_chars(gate->name, 22), elide_chars(gate->owner_name, 16)),
                       fmt::format("Make your own copy to change it? Your copy won't follow\n{}'s future changes; theirs "
                                   "stays exactly as it is.\nUndo puts the dashboard back as it was.",
                                   word_or(gate->owner_name, "the owner", 20)))
            .button(DialogButton::primary("Make my copy\u2026"), {A::kNamePrompt, NameFlow::kFork})
            .button(DialogButton::plain("Undo"), {A::kGateUndo})
            .keys(0, 1);
    if (const auto* name = std::get_if<NamePrompt>(&ask)) return name_prompt(*name, fork_owner);
    // Reload discards the user's changes, so neither key reaches it: Enter starts Save As and
    // Escape cancels.
    if (const auto* conflict = std::get_if<Conflict>(&ask))
        return Builder(fmt::format("'{}' changed upstream", conflict->name),
                       fmt::format("Your changes are based on v{}; the latest is v{}.\nSave As keeps your changes as a "
                                   "new dashboard;\nReload discards them and shows the latest.",
                                   conflict->base, conflict->latest))
            .button(DialogButton::primary("Save As\u2026"), {A::kNamePrompt, NameFlow::kSaveAs})
            .button(DialogButton::danger("Reload latest"), {A::kReload})
            .button(DialogButton::plain("Cancel"), kCancel)
            .keys(0, 2);
    // Enter takes Replace. Rename has a meaning of its own, kRename, rather than kNamePrompt with
    // a flow.
    if (const auto* taken = std::get_if<NameTaken>(&ask))
        return Builder(fmt::format("The name '{}' is taken", taken->chosen),
                       fmt::format("You already have a dashboard with this name (latest v{}).\nReplace writes your "
                                   "layout as its next version.",
                                   taken->latest))
            .button(DialogButton::primary("Replace"), {A::kReplace})
            .button(DialogButton::plain("Rename\u2026"), {A::kRename})
            .button(DialogButton::plain("Cancel"), kCancel)
            .keys(0, 2);
    if (const auto* meta = std::get_if<EditDetails>(&ask)) return meta_edit(*meta);
    // As with closing all dashboards, both keys fall on Cancel because the action destroys data.
    if (const auto* del = std::get_if<Delete>(&ask))
        return Builder(fmt::format("Delete '{}'?", del->name),
                       "This destroys the dashboard and its WHOLE history.\nAnyone's open copy becomes unsaved work.")
            .button(DialogButton::danger("Delete"), {A::kConfirmDelete})
            .button(DialogButton::plain("Cancel"), kCancel)
            .keys(1, 1);
    // Restoring adds a version instead of going back to one: restoring v3 when the latest is v7
    // announces v8.
    if (const auto* restore = std::get_if<Restore>(&ask))
        return Builder(fmt::format("Restore v{} of '{}'?", restore->version, restore->name),
                       fmt::format("v{} is committed again as the new v{} --\nhistory is never rewritten.",
                                   restore->version, restore->latest + 1))
            .button(DialogButton::primary("Restore"), {A::kConfirmRestore})
            .button(DialogButton::plain("Cancel"), kCancel)
            .keys(0, 1);
    // The unreadable flag changes only the explanation; either way the single OK button serves
    // both keys.
    if (const auto* cannot = std::get_if<CannotOpen>(&ask))
        return Builder(fmt::format("'{}' cannot open here", cannot->name),
                       cannot->unreadable
                           ? "This build cannot read it:\nits stored layout did not decode\n(a newer format, or a corrupt "
                             "payload).\nThis build reads it whole or not at all."
                           : "It was made in the previous client:\nits layout holds a shape this build cannot show yet.\n"
                             "Open it in the client that saved it;\nthis build reads it whole or not at all.")
            .button(DialogButton::primary("OK"), kOk)
            .keys(0, 0);
    // The title allows the user id 24 characters, while the message takes its first word, cut to
    // 12, to keep its lines short.
    if (const auto* view = std::get_if<Visit>(&ask))
        return Builder(fmt::format("View {}'s dashboards?", elide_chars(view->user_id, 24)),
                       fmt::format("Your own dashboards close first (you'll be asked about\nunsaved changes) and come "
                                   "back when you return.\n{}'s open as followed -- personalise freely;\na change makes "
                                   "your own copy.",
                                   word_or(view->user_id, "them", 12)))
            .button(DialogButton::primary("View"), {A::kConfirmView})
            .button(DialogButton::plain("Cancel"), kCancel)
            .keys(0, 1);
    // Whatever is left must be OneVisit, and std::get throws std::bad_variant_access for anything
    // else. A new kind of ask therefore needs its own branch above this point.
    return Builder("One visit at a time", std::get<OneVisit>(ask).text)
        .button(DialogButton::primary("OK"), kOk)
        .keys(0, 0);
}

}  // namespace velmar::velmar_client
