/*
 * Builds the restart and delete questions as plain prompt data and breaks long messages into
 * lines. Both builders separate paragraphs with an empty line but do no wrapping; that is a
 * separate step taking a width and a measuring callback, so nothing here needs a font or keeps
 * state between calls.
 */
#include "agents/agents_pane/confirm.hpp"

#include <algorithm>

namespace velmar::agents_pane {

ui_frames::PromptSpec delete_prompt(std::string_view name) {
    ui_frames::PromptSpec spec;
    spec.title = "Delete Agent";
    spec.message = "Are you sure you want to delete '" + std::string(name) + "'?\n\nThis action cannot be undone.";
    spec.buttons = {ui_frames::DialogButton::plain("Cancel"), ui_frames::DialogButton::danger("Delete")};
    spec.default_index = 0;
    spec.cancel_index = 0;
    return spec;
}

ui_frames::PromptSpec restart_prompt(std::string_view name, std::string_view source) {
    ui_frames::PromptSpec spec;
    spec.title = "Restart agent";
    spec.message = "Restart '" + std::string(name) +
                   "'?\n\nThis stops the current session and launches a fresh instance from the latest committed "
                   "version of '" +
                   std::string(source) + "'.";
    // Both indexes below are positions in this list, so reordering the buttons means changing them
    // too.
    spec.buttons = {ui_frames::DialogButton::plain("Cancel"), ui_frames::DialogButton::primary("Restart")};
    spec.default_index = 1;
    spec.cancel_index = 0;
    return spec;
}

std::string wrap_prompt_message(std::string_view message, float width,
                                const std::function<float(std::string_view)>& measure) {
    std::string wrapped;
    bool first_line = true;
    const auto close_line = [&](std::string_view line) {
        if (!first_line) wrapped += '\n';
        wrapped += line;
        first_line = false;
    };
    std::size_t start = 0;
    // With `<=`, an empty message and the empty paragraph after a final newline still get their
    // own pass.
    while (start <= message.size()) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        const std::string_view paragraph = message.substr(start, end - start);
        start = end + 1;
        if (std::ranges::all_of(paragraph, [](char c) { return c == ' ' || c == '\t' || c == '\r'; })) {
            close_line({});
            continue;
        }
        std::string current;
        // A leading space makes the first word empty, so an empty `current` cannot show whether a
        // word was taken. The flag can, and indents survive.
        bool has_word = false;
        std::size_t word_start = 0;
        while (word_start <= paragraph.size()) {
            const std::size_t word_end = std::min(paragraph.find(' ', word_start), paragraph.size());
            const std::string_view word = paragraph.substr(word_start, word_end - word_start);
            word_start = word_end + 1;
            if (!has_word) {
                current = word;
                has_word = true;
                continue;
            }
            std::string joined = current + ' ' + std::string(word);
            // A line exactly `width` wide still fits. At one unit per character and width 10,
            // "stop the current" would measure 16, so it becomes "stop the" and "current".
            if (measure(joined) > width) {
                close_line(current);
                current = word;
            } else {
                current = std::move(joined);
            }
        }
        close_line(current);
    }
    return wrapped;
}

}  // namespace velmar::agents_pane
