/*
 * Builds the rows and labels that the access views' pick lists show. The row builders share one
 * helper that makes and shapes both labels, then add what differs: a width limit, or the value
 * that choosing the row yields. The team list is filtered first and then turned into rows, so both
 * keep the same order.
 */
#include "access/access_pane/choice_rows.hpp"

#include <limits>

#include <fmt/core.h>

namespace velmar::access_pane {
namespace {

ChoiceRow row(std::string_view title, std::string_view note, std::string_view icon, const ChoiceStyles& styles,
              ui_paint::FontSystem& fonts, float note_width = std::numeric_limits<float>::infinity()) {
    // The remaining members keep their defaults, so a fresh row is enabled, not hovered, pressed
    // or chosen, and its value is empty until the caller sets one.
    ChoiceRow made{ui_paint::Label(title, styles.title_size, styles.title_line, fonts),
                   ui_paint::Label(note, styles.note_size, styles.note_line, fonts), std::string(icon)};
    made.title.set_weight(500, fonts);
    made.title.shape(fonts);
    // The limit is set before fitting, which reads it; the default of infinity leaves the note
    // unlimited.
    made.note.max_width = note_width;
    made.note.fit(fonts);
    return made;
}

}  // namespace

std::vector<std::pair<std::string, access::AccessLevel>> level_labels(const std::vector<access::AccessLevel>& levels,
                                                                      const std::optional<std::string>& item_word) {
    std::vector<std::pair<std::string, access::AccessLevel>> labels;
    for (const access::AccessLevel level : levels) {
        switch (level) {
            case access::AccessLevel::kViewer: labels.emplace_back("Viewer", level); break;
            // Only the word changes: a channel's "Member" still yields kEditor.
            case access::AccessLevel::kEditor: labels.emplace_back(item_word.value_or("Editor"), level); break;
            case access::AccessLevel::kOwner: labels.emplace_back("Owner", level); break;
            // A level without a word keeps its place under an empty label, so the result has one
            // entry per level given.
            default: labels.emplace_back("", level); break;
        }
    }
    return labels;
}

std::string member_note(std::size_t count) { return fmt::format("{} member{}", count, count == 1 ? "" : "s"); }

std::vector<ChoiceRow> visibility_rows(const std::vector<std::pair<ChoiceTriple, access::GeneralAccess>>& options,
                                       const ChoiceStyles& styles, float text_width, ui_paint::FontSystem& fonts) {
    std::vector<ChoiceRow> rows;
    rows.reserve(options.size());
    for (const auto& [texts, general] : options) {
        rows.push_back(row(texts.title, texts.note, texts.icon, styles, fonts, text_width));
        // The helper limits only the note, so the title gets its width here and is fitted again.
        rows.back().title.max_width = text_width;
        rows.back().title.fit(fonts);
        rows.back().value = general;
    }
    return rows;
}

std::vector<ChoiceRow> choice_rows(const std::vector<ChoiceTriple>& triples, const ChoiceStyles& styles,
                                   ui_paint::FontSystem& fonts) {
    std::vector<ChoiceRow> rows;
    rows.reserve(triples.size());
    // These rows keep the empty value, so the list's owner has to tell them apart by index.
    for (const ChoiceTriple& triple : triples) rows.push_back(row(triple.title, triple.note, triple.icon, styles, fonts));
    return rows;
}

std::vector<ChoiceRow> team_rows(const std::vector<access::Team>& teams, const ChoiceStyles& styles,
                                 ui_paint::FontSystem& fonts) {
    std::vector<ChoiceRow> rows;
    rows.reserve(teams.size());
    for (const access::Team& team : teams) {
        rows.push_back(row(team.name, member_note(team.members.size()), "users", styles, fonts));
        rows.back().value = team.id;
    }
    return rows;
}

// A row index counts the offered teams, not the model's: from A, the administrators, B, row 1 is
// B. Look a row up in this result.
std::vector<access::Team> picker_teams(const std::vector<access::Team>& teams) {
    std::vector<access::Team> offered;
    for (const access::Team& team : teams)
        if (!team.admin) offered.push_back(team);
    return offered;
}

}  // namespace velmar::access_pane
