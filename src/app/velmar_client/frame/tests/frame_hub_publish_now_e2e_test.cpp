// The hub row menu's "Publish now" end to end in the real client on SDL's offscreen driver: the
// menu's pick opens the root window's "Publish now?" prompt naming the feed; Enter, pushed as an
// SDL key, publishes it on the offline feed ("Published now" among the feeds' notices); a second
// pick asks again (the first answer released the prompt) and Escape leaves the feed alone.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "feeds/wire/wire_model.hpp"
#include "hub/hub_slot/shell.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

// Walks the client through two publish prompts as a small step machine. Each drive call looks at
// the current step, returns if the state it waits for has not come yet, and otherwise acts and
// moves on, so the client gets to run between an action and the check of its effect. What was seen
// goes into a struct owned by the test, which checks it after the run.
struct PublishSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    std::string id, topic;
    std::string first_message;
    bool asked_again = false;
    bool published = false;
    bool cancelled_line = false;
    std::size_t published_notices_after_cancel = 0;
};

// Counts the notices instead of looking for one, so that a second publish after Escape would show
// up as 2 where the test expects 1.
std::size_t published_notices(const wire::WireModel& feeds) {
    return static_cast<std::size_t>(std::ranges::count_if(
        feeds.notices, [](const wire::WireNotice& notice) { return notice.text == "Published now"; }));
}

class PublishDriver final : public offscreen_client::ForwardingClient {
public:
    PublishDriver(std::unique_ptr<ClientApp> client, PublishSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kPick, kPrompt, kPublished, kPromptAgain, kCancelled };

    // The root prompt when it asks the publish-now question.
    ui_frames::Prompt* publish_prompt() {
        // Gives null while there is no root input, no open prompt, or a prompt with another
        // question, so callers can use it both to wait for the prompt and to wait for its release.
        RootInput* input = client_->root_input();
        if (!input || !input->prompt().open()) return nullptr;
        ui_frames::Prompt& prompt = input->prompt().prompt();
        return prompt.spec() && prompt.spec()->title == "Publish now?" ? &prompt : nullptr;
    }

    void pick(App& app) {
        hub_of(app)->shell().row_picks.push_back("publish\x1f" + seen_.id);  // the menu command as the hub words it
        // The pick is written straight into the shell, with no input event behind it, so a redraw
        // is queued by hand.
        windows_of(app).front().redraw.emplace_back("input");
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        // The counter comes last in the condition, so it rises only on calls where the window, hub
        // and wire slot all exist: the first nine such calls return and the tenth goes on.
        if (windows_of(app).empty() || !hub_of(app) || !wire_of(app) || ++ticks_ < 10) return;
        const wire::WireModel* feeds = slot_feeds(*wire_of(app));
        if (!feeds) return;
        // Queued on every call that gets this far, so frames keep coming while a step is only
        // waiting.
        windows_of(app).front().redraw.emplace_back("deadline");
        const auto window = static_cast<std::uint32_t>(windows_of(app).front().window_id);
        switch (step_) {
            case Step::kPick: {
                // Takes the first entry that is not a signal and has a spec; if the listing holds
                // none yet, the step stays at kPick and looks again on the next call.
                const auto entry = std::ranges::find_if(
                    feeds->entries, [](const wire::FeedEntry& e) { return !e.signal && e.spec.has_value(); });
                if (entry == feeds->entries.end()) return;
                // Installed before the pick, so the line that kCancelled looks for is sure to be
                // collected.
                say_of(app) = [this](std::string_view line) { lines_.emplace_back(line); };
                seen_.id = entry->id;
                seen_.topic = entry->address.topic;
                pick(app);
                step_ = Step::kPrompt;
                return;
            }
            case Step::kPrompt: {
                ui_frames::Prompt* prompt = publish_prompt();
                if (!prompt) return;
                // Copied before Enter is pushed, because the answer closes the prompt and the test
                // needs its wording after the run.
                seen_.first_message = prompt->spec()->message;
                offscreen_client::push_key_tap(window, SDLK_RETURN);
                step_ = Step::kPublished;
                return;
            }
            case Step::kPublished:
                // Both halves matter: the notice shows that Enter took effect, and the closed
                // prompt ensures that the one seen in the next step is a new question, not the old
                // one still open.
                if (published_notices(*feeds) == 0 || publish_prompt()) return;
                seen_.published = true;
                pick(app);
                step_ = Step::kPromptAgain;
                return;
            case Step::kPromptAgain:
                if (!publish_prompt()) return;
                seen_.asked_again = true;
                offscreen_client::push_key_tap(window, SDLK_ESCAPE);
                step_ = Step::kCancelled;
                return;
            case Step::kCancelled:
                // Only the start and the end of the line are matched, which leaves the text
                // between them free.
                seen_.cancelled_line = std::ranges::any_of(lines_, [](const std::string& line) {
                    return line.starts_with("[wire] publish now") && line.ends_with(": cancelled");
                });
                if (!seen_.cancelled_line || publish_prompt()) return;
                // Read only after the cancel line is written and the prompt is gone; a count taken
                // earlier could miss a publish caused by the key.
                seen_.published_notices_after_cancel = published_notices(*feeds);
                done_ = true;
                return;
        }
    }

    PublishSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kPick;
    std::uint64_t ticks_ = 0;
    std::vector<std::string> lines_;
};

TEST(HubPublishNowEndToEnd, ThePromptNamesTheFeedEnterPublishesAndEscapeLeavesItAlone) {
    PublishSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "hub publish now e2e", 1200, 760, "velmar-hub-publish-now-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<PublishDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // Comes before the other checks because a run that stopped early leaves their fields at the
    // defaults, and the step number says more than those failures would.
    ASSERT_FALSE(seen.timed_out) << "stopped at step " << seen.step_at_timeout;
    // The topic is looked for inside its curly quotes together with the words after it, so a topic
    // merely mentioned elsewhere in the message does not count.
    EXPECT_NE(seen.first_message.find("\u2018" + seen.topic + "\u2019 publishes to "), std::string::npos)
        << seen.first_message;
    EXPECT_TRUE(seen.published);
    EXPECT_TRUE(seen.asked_again) << "the first answer must release the prompt for the next publish";
    EXPECT_TRUE(seen.cancelled_line);
    EXPECT_EQ(seen.published_notices_after_cancel, 1u) << "Escape must publish nothing";
}

}  // namespace
}  // namespace velmar::velmar_client
