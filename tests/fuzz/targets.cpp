// The fuzz targets, one a parser of outside input, each with the checks its output allows.
#include <algorithm>
#include <string>
#include <vector>

#include "agentdata/agentdata/mock_seed.hpp"
#include "agentdata/agentdata/sqlish.hpp"
#include "base/json/json.hpp"
#include "dashboard/dashboard_persist/store.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"
#include "dataview/dataview/spec/field_spec.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "feeds/feed_service/cron_expr.hpp"
#include "feeds/feed_service/feed_fire.hpp"
#include "feeds/velmar_wire/history_page.hpp"
#include "net/session/rest.hpp"
#include "lang/sql_lexer/sql_lexer.hpp"
#include "tests/fuzz/fuzz_target.hpp"
#include "ui/markdown/inline.hpp"
#include "ui/markdown_model/tree.hpp"
#include "ui/tree_template/yaml.hpp"

namespace velmar::fuzz {
namespace {

// Any text the reader accepts writes to text that reads back to the same tree, compact or
// pretty, and writing is a fixed point from the first write on.
void fuzz_json_tree(Bytes input) {
    const auto tree = json::parse(as_text(input));
    if (!tree) return;
    const std::string compact = json::write(*tree);
    const auto again = json::parse(compact);
    fuzz_check(again.has_value(), "written JSON reads back");
    fuzz_check(*again == *tree, "written JSON reads back to the same tree");
    fuzz_check(json::write(*again) == compact, "writing is a fixed point");
    const auto pretty = json::parse(json::write_pretty(*tree));
    fuzz_check(pretty.has_value() && *pretty == *tree, "pretty JSON reads back to the same tree");
}

// A typed record read straight from text: what it writes reads back to an equal record, and
// the tree reader agrees with the text reader on a text both accept.
void fuzz_field_spec(Bytes input) {
    const auto field = dataview::FieldSpec::from_json(as_text(input));
    if (!field) return;
    const std::string written = json::write(field->to_json());
    const auto again = dataview::FieldSpec::from_json(written);
    fuzz_check(again.has_value(), "a written field reads back");
    fuzz_check(*again == *field, "a written field reads back equal");
    fuzz_check(json::write(again->to_json()) == written, "writing a field is a fixed point");
    if (const auto tree = json::parse(as_text(input))) {
        if (const auto from_tree = dataview::FieldSpec::from_value(*tree))
            fuzz_check(*from_tree == *field, "tree and text readers agree on a field");
    }
}

void fuzz_yaml(Bytes input) { (void)treechart::parse_yaml(as_text(input)); }

// The whole text at once and the same text in pieces give the same tree: only complete lines
// are parsed, wherever the pieces split. The first byte picks the piece length.
void fuzz_markdown(Bytes input) {
    if (input.empty()) return;
    const std::size_t piece = 1 + input[0] % 17;
    const std::string_view text = as_text(input.subspan(1));
    markdown::TreeEvents events;
    markdown::MarkdownTree whole;
    whole.push_text(text, events);
    whole.finish(events);
    markdown::MarkdownTree streamed;
    for (std::size_t at = 0; at < text.size(); at += piece)
        streamed.push_text(text.substr(at, piece), events);
    streamed.finish(events);
    fuzz_check(whole.node_count() == streamed.node_count(), "streamed and whole trees have the same nodes");
    for (markdown::NodeId id = 0; id < whole.node_count(); ++id) {
        const markdown::MarkdownNode& a = whole.node(id);
        const markdown::MarkdownNode& b = streamed.node(id);
        fuzz_check(a.kind == b.kind && a.text == b.text && a.children == b.children,
                   "streamed and whole trees agree node by node");
    }
    (void)markdown::render_inline(text, markdown::InlineBase{});
}

// Tokens of a line are in order, inside the line and never overlap; lexing is deterministic.
void fuzz_sql_lexer(Bytes input) {
    std::string_view text = as_text(input);
    std::uint32_t state = 0;
    std::vector<sql_lexer::Token> tokens, repeat;
    while (true) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        tokens.clear();
        repeat.clear();
        const std::uint32_t next = sql_lexer::lex_line(line, state, tokens);
        fuzz_check(sql_lexer::lex_line(line, state, repeat) == next && repeat == tokens,
                   "lexing a line twice gives the same tokens");
        std::size_t previous_end = 0;
        for (const sql_lexer::Token& token : tokens) {
            fuzz_check(token.start >= previous_end && token.start <= token.end && token.end <= line.size(),
                       "tokens are ordered, inside the line and apart");
            previous_end = token.end;
        }
        state = next;
        if (end == text.size()) break;
        text.remove_prefix(end + 1);
    }
}

// The toy dialect answers every text with rows, a plan or an error.
void fuzz_sql_subset(Bytes input) {
    static const agentdata::MockSeed seed = agentdata::mock::seed();
    const std::string_view text = as_text(input);
    (void)agentdata::sqlish::query(seed, text);
    (void)agentdata::sqlish::explain(seed, text);
    (void)agentdata::sqlish::plan_write(seed, text);
}

// A whole view specification: written text reads back equal, and writing is a fixed point.
void fuzz_view_spec(Bytes input) {
    const auto spec = dataview::DataViewSpec::from_json(as_text(input));
    if (!spec) return;
    std::string written;
    spec->to_text(written);
    const auto again = dataview::DataViewSpec::from_json(written);
    fuzz_check(again.has_value(), "a written view specification reads back");
    fuzz_check(*again == *spec, "a written view specification reads back equal");
    std::string rewritten;
    again->to_text(rewritten);
    fuzz_check(rewritten == written, "writing a view specification is a fixed point");
    fuzz_check(json::write(spec->to_json()) == written, "the tree and text writers agree");
}

// The schedule field: the checks never fail on any text, and a shape `parse` accepts always has
// a description.
void fuzz_cron(Bytes input) {
    const std::string_view text = as_text(input);
    const auto parsed = feed_service::CronExpr::parse(text);
    const std::string described = feed_service::CronExpr::describe(text);
    fuzz_check(described == feed_service::CronExpr::describe(text), "describing is deterministic");
    if (!parsed) return;
    fuzz_check(described != feed_service::CronExpr::kInvalid, "an accepted expression has a description");
}

// The dashboard store and the user's dashboard state, as read from their files: what loads
// writes back to text that loads equal, and writing again changes nothing.
void fuzz_dashboard_store(Bytes input) {
    if (const auto store = dashboard_persist::Store::from_json(as_text(input))) {
        const std::string written = store->to_json();
        const auto again = dashboard_persist::Store::from_json(written);
        fuzz_check(again.has_value(), "a written store reads back");
        fuzz_check(again->to_json() == written, "writing a store is a fixed point");
    }
    if (const auto state = dashboard_persist::DashboardUserState::from_json(as_text(input))) {
        const std::string written = state->to_json();
        const auto again = dashboard_persist::DashboardUserState::from_json(written);
        fuzz_check(again.has_value(), "a written dashboard state reads back");
        fuzz_check(*again == *state, "a written dashboard state reads back equal");
    }
}

// Frames and history pages of followed feeds, decoded as the socket and the REST reply hand
// them over; documents inside them go through the view reader.
void fuzz_feed_frames(Bytes input) {
    const feed_service::DocumentDecoder decode = [](std::string_view text) -> std::optional<feed_service::DataDocument> {
        auto spec = dataview::DataViewSpec::from_json(text);
        if (!spec) return std::nullopt;
        feed_service::DataDocument document;
        document.spec = std::move(*spec);
        return document;
    };
    (void)feed_service::decode_feed_fire(std::string(as_text(input)), decode);
    session::RestReply reply{session::RestTextReply{200, std::string(as_text(input))}};
    const velmar_wire::HistoryPage page =
        velmar_wire::decode_history_page(reply, velmar_wire::FeedAddress{}, decode);
    (void)page;
}

constexpr FuzzTarget kTargets[] = {
    {"json_tree", fuzz_json_tree},
    {"field_spec", fuzz_field_spec},
    {"yaml", fuzz_yaml},
    {"markdown", fuzz_markdown},
    {"sql_lexer", fuzz_sql_lexer},
    {"sql_subset", fuzz_sql_subset},
    {"view_spec", fuzz_view_spec},
    {"cron", fuzz_cron},
    {"dashboard_store", fuzz_dashboard_store},
    {"feed_frames", fuzz_feed_frames},
};

}  // namespace

std::span<const FuzzTarget> fuzz_targets() { return kTargets; }

namespace {

std::string repeated(std::string_view head, std::string_view unit, std::size_t bytes) {
    std::string text(head);
    while (text.size() < bytes) text += unit;
    return text;
}

// "... WHERE id = 1 AND id = 1 AND ...": one chain, no parentheses.
std::string and_chain(std::size_t bytes) { return repeated("SELECT * FROM entry WHERE id = 1", " AND id = 1", bytes); }
std::string or_chain(std::size_t bytes) { return repeated("SELECT * FROM entry WHERE id = 1", " OR id = 2", bytes); }
std::string ampersands(std::size_t bytes) { return std::string(bytes, '&'); }
std::string open_entities(std::size_t bytes) { return repeated("", "&amp", bytes); }

constexpr StressCase kStress[] = {
    {"sql_and_chain", "sql_subset", and_chain},
    {"sql_or_chain", "sql_subset", or_chain},
    {"markdown_ampersands", "markdown", ampersands},
    {"markdown_open_entities", "markdown", open_entities},
};

}  // namespace

std::span<const StressCase> stress_cases() { return kStress; }

}  // namespace velmar::fuzz
