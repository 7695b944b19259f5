// Inline grammar of one block: a single left-to-right scan into pieces, then the delimiter-stack
// matching of emphasis, strike-through and links, which attaches open and close marks to the
// pieces instead of building a tree, so nesting depth never turns into recursion.
#include "ui/markdown_model/inline_runs.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "base/utf8.hpp"

namespace velmar::markdown {
namespace {

// Turns the text of one block into styled text and image runs. InlineParser writes a flat list of
// pieces in source order; emphasis is settled afterwards, per link or image as its bracket closes
// and then for the rest, by hanging open and close marks on pieces already written. RunBuilder
// then replays the list against a stack of styles, merging neighbours that look alike. Pieces,
// delimiters and brackets refer to one another by index, so these vectors may grow but must not
// lose or reorder pieces or delimiters while parsing.
enum class PieceKind : std::uint8_t { kText, kCode, kSoftBreak, kHardBreak, kLinkOpen, kLinkClose, kImageOpen, kImageClose };
enum class Mark : std::uint8_t { kEmphasis, kStrong, kStrike };

// On replay an open event pushes a style and a close event pops the top one, whatever its mark, so
// events have to reach the builder properly nested.
struct MarkEvent {
    Mark mark;
    bool open;
};

struct Piece {
    PieceKind kind = PieceKind::kText;
    std::string text;  // the destination for link and image opens
    // True for plain text that later plain text may be appended to. Delimiter runs and brackets
    // set it false: their piece index is kept elsewhere and their text may still be shortened or
    // turned into a link open.
    bool mergeable = true;
    // Closing marks, applied ahead of the piece's own text, so a closer's leftover delimiters fall
    // outside the span it ended.
    std::vector<MarkEvent> before;
    // Opening marks, applied behind the piece's own text, so an opener's leftover delimiters stay
    // in front of the span it starts.
    std::vector<MarkEvent> after;
};

// One run of "*", "_" or "~" that may open or close a span. Live runs form a doubly linked list
// through prev and next, which are indices into delims_; -1 ends the list.
struct Delim {
    std::size_t piece = 0;
    char ch = '*';
    // Characters not yet used by a match; the piece's text is cut to the same length as this
    // falls.
    std::size_t count = 0;
    // Length as written. The multiple-of-three rule needs it after count has dropped.
    std::size_t orig = 0;
    bool can_open = false;
    bool can_close = false;
    bool alive = true;
    int prev = -1;
    int next = -1;
};

// An unmatched "[" or "![". Its piece is ordinary text until close_bracket finds a destination and
// changes the piece's kind.
struct Bracket {
    std::size_t piece = 0;
    bool image = false;
    int delim_bottom = -1;  // last delimiter before the bracket
};

bool is_ascii_punct(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// Must list the same characters that step() dispatches on. One listed here but not handled there
// would leave step() without progress and parse() looping forever; one handled there but not
// listed here would be swallowed in the middle of plain text.
bool is_special(char c) {
    switch (c) {
        case '\n': case '\\': case '`': case '*': case '_': case '~': case '[': case ']': case '!': case '<': case '&':
            return true;
        default: return false;
    }
}

// A character reference that names no scalar value, or NUL, stands for U+FFFD.
void append_character(std::string& out, std::int32_t code_point) {
    utf8::append(out, code_point != 0 && utf8::is_scalar(code_point) ? static_cast<char32_t>(code_point) : utf8::kReplacement);
}

// Beyond ASCII this takes the Unicode space separators, so a no-break space next to a "*" counts
// as whitespace.
bool is_unicode_space(std::int32_t cp) {
    if (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r') return true;
    return utf8proc_category(cp) == UTF8PROC_CATEGORY_ZS;
}

// Symbols count as punctuation here as well as the punctuation categories, so a currency sign or
// an arrow beside a delimiter affects flanking just as a comma does.
bool is_unicode_punct(std::int32_t cp) {
    if (cp < 0x80) return is_ascii_punct(static_cast<char>(cp));
    switch (utf8proc_category(cp)) {
        case UTF8PROC_CATEGORY_PC: case UTF8PROC_CATEGORY_PD: case UTF8PROC_CATEGORY_PS: case UTF8PROC_CATEGORY_PE:
        case UTF8PROC_CATEGORY_PI: case UTF8PROC_CATEGORY_PF: case UTF8PROC_CATEGORY_PO: case UTF8PROC_CATEGORY_SM:
        case UTF8PROC_CATEGORY_SC: case UTF8PROC_CATEGORY_SK: case UTF8PROC_CATEGORY_SO: return true;
        default: return false;
    }
}

struct NamedEntity {
    std::string_view name;
    std::int32_t code_point;
};

// Open parentheses a bare link destination may nest; deeper ones are not a destination.
constexpr int kMaxDestinationParens = 32;

// Names are stored without "&" and ";" and matched exactly, including case. A name absent from the
// table leaves the source text as it was written.
constexpr NamedEntity kEntities[] = {
    {"amp", '&'},      {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},      {"trade", 0x2122},  {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"bull", 0x2022},   {"middot", 0xB7},   {"times", 0xD7},    {"divide", 0xF7},
    {"deg", 0xB0},     {"plusmn", 0xB1},   {"laquo", 0xAB},    {"raquo", 0xBB},    {"euro", 0x20AC},
    {"pound", 0xA3},   {"yen", 0xA5},      {"cent", 0xA2},     {"sect", 0xA7},     {"para", 0xB6},
    {"larr", 0x2190},  {"rarr", 0x2192},   {"uarr", 0x2191},   {"darr", 0x2193},   {"harr", 0x2194},
    {"le", 0x2264},    {"ge", 0x2265},     {"ne", 0x2260},     {"asymp", 0x2248},  {"infin", 0x221E},
    {"minus", 0x2212}, {"micro", 0xB5},    {"frac12", 0xBD},   {"frac14", 0xBC},   {"frac34", 0xBE},
    {"check", 0x2713}, {"shy", 0xAD},      {"zwj", 0x200D},    {"zwnj", 0x200C},   {"thinsp", 0x2009},
};

// "&...;" at the start of text: its length and the decoded characters, or 0.
std::size_t decode_entity(std::string_view text, std::string& out) {
    // Only the longest entity's reach is looked at: a search to the end of the text from every
    // "&" would make a text of many "&" quadratic.
    constexpr std::size_t kLongest = 33;
    // The search starts at 1 to pass the "&". The semicolon may sit at offset 33 at the latest,
    // which leaves up to 32 characters for the body.
    const std::size_t semi = text.substr(0, kLongest + 1).find(';', 1);
    if (semi == std::string_view::npos) return 0;
    const std::string_view body = text.substr(1, semi - 1);
    // A bare "&#;" has a body of one character, skips this branch and finds no name in the table,
    // so it stays literal.
    if (body.size() >= 2 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        // The digit limits also keep value inside 32 bits: six hex digits reach 0xFFFFFF and seven
        // decimal digits reach 9999999.
        if (digits.empty() || digits.size() > (hex ? 6u : 7u)) return 0;
        std::int32_t value = 0;
        for (char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) return 0;
            // For "&#x41;" the digits are "41": 4, then 4 * 16 + 5 - 4 = 65, which appends "A" and
            // returns 6, the offset past the semicolon.
            value = value * (hex ? 16 : 10) + digit;
        }
        append_character(out, value);
        return semi + 1;
    }
    for (const NamedEntity& entity : kEntities) {
        if (entity.name == body) {
            append_character(out, entity.code_point);
            return semi + 1;
        }
    }
    return 0;
}

// Backslash escapes and entities resolved, as in a link destination.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // A backslash before anything but ASCII punctuation is an ordinary character and is kept,
        // as is one at the very end.
        if (text[at] == '\\' && at + 1 < text.size() && is_ascii_punct(text[at + 1])) {
            out.push_back(text[at + 1]);
            at += 2;
        } else if (text[at] == '&') {
            const std::size_t used = decode_entity(text.substr(at), out);
            if (used == 0) out.push_back('&');
            at += used == 0 ? 1 : used;
        } else {
            out.push_back(text[at++]);
        }
    }
    return out;
}

// Holds a view of the source, which must outlive the parser. An instance serves for one parse(),
// since the pieces are moved out at the end.
class InlineParser {
public:
    explicit InlineParser(std::string_view source) : src_(source) {}

    std::vector<Piece> parse() {
        skip_line_start();
        while (pos_ < src_.size()) step();
        // Trailing blanks of the block are dropped from plain text; a code span in last place
        // keeps its own.
        if (!pieces_.empty() && pieces_.back().kind == PieceKind::kText && pieces_.back().mergeable) {
            std::string& tail = pieces_.back().text;
            while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t')) tail.pop_back();
        }
        // Brackets that became links have settled the delimiters inside them by now; -1 takes in
        // the ones that remain.
        process_emphasis(-1);
        return std::move(pieces_);
    }

private:
    void skip_line_start() {
        while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t')) ++pos_;
    }

    void add_text(std::string_view text) {
        // Merging keeps a line's trailing blanks in one piece, which is where line_break() counts
        // them.
        if (!pieces_.empty() && pieces_.back().kind == PieceKind::kText && pieces_.back().mergeable) {
            pieces_.back().text.append(text);
            return;
        }
        pieces_.push_back(Piece{PieceKind::kText, std::string(text)});
    }

    // Returns the index of the new piece. It stays valid because pieces are appended and not
    // erased; a reference to a piece would not survive the next append.
    std::size_t add_piece(PieceKind kind, std::string text) {
        pieces_.push_back(Piece{kind, std::move(text), false});
        return pieces_.size() - 1;
    }

    // Consumes at least one character per call, the condition for parse() to finish.
    void step() {
        const char c = src_[pos_];
        switch (c) {
            case '\n': return line_break();
            case '\\': return escape();
            case '`': return code_span();
            case '*': case '_': case '~': return delimiter_run(c);
            case '[': return open_bracket(false, 1);
            case '!':
                if (pos_ + 1 < src_.size() && src_[pos_ + 1] == '[') return open_bracket(true, 2);
                add_text("!");
                ++pos_;
                return;
            case ']': return close_bracket();
            case '<': return angle();
            case '&': return entity();
            default: break;
        }
        const std::size_t from = pos_;
        while (pos_ < src_.size() && !is_special(src_[pos_])) ++pos_;
        add_text(src_.substr(from, pos_ - from));
    }

    void line_break() {
        bool hard = false;
        if (!pieces_.empty() && pieces_.back().kind == PieceKind::kText && pieces_.back().mergeable) {
            std::string& tail = pieces_.back().text;
            std::size_t spaces = 0;
            while (spaces < tail.size() && tail[tail.size() - 1 - spaces] == ' ') ++spaces;
            // Two or more spaces directly before the newline make a hard break: "a  " then a
            // newline gives hard, "a " gives soft. A tab in last place stops the count at zero.
            hard = spaces >= 2;
            while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t')) tail.pop_back();
        }
        add_piece(hard ? PieceKind::kHardBreak : PieceKind::kSoftBreak, {});
        ++pos_;
        skip_line_start();
    }

    // The escaped character goes in as text and so is not seen as a delimiter or bracket. Before
    // an ordinary character the backslash itself is kept and the character is scanned normally.
    void escape() {
        if (pos_ + 1 < src_.size() && src_[pos_ + 1] == '\n') {
            add_piece(PieceKind::kHardBreak, {});
            pos_ += 2;
            skip_line_start();
        } else if (pos_ + 1 < src_.size() && is_ascii_punct(src_[pos_ + 1])) {
            add_text(src_.substr(pos_ + 1, 1));
            pos_ += 2;
        } else {
            add_text("\\");
            ++pos_;
        }
    }

    // Opens with a run of backticks and closes at the next run of exactly the same length. While
    // searching, pos_ stays just behind the opening run, so on failure the ticks become text and
    // scanning resumes right after them.
    void code_span() {
        const std::size_t open = pos_;
        while (pos_ < src_.size() && src_[pos_] == '`') ++pos_;
        const std::size_t run = pos_ - open;
        // A failed search for a closer of this length proves there is none further on either.
        if (run < no_closer_after_.size() && no_closer_after_[run] != 0 && pos_ >= no_closer_after_[run]) {
            add_text(src_.substr(open, run));
            return;
        }
        for (std::size_t at = pos_; at < src_.size();) {
            if (src_[at] != '`') {
                ++at;
                continue;
            }
            const std::size_t from = at;
            while (at < src_.size() && src_[at] == '`') ++at;
            // A run of another length is part of the content; "``a`b``" therefore yields "a`b".
            if (at - from != run) continue;
            std::string content(src_.substr(pos_, from - pos_));
            for (char& ch : content)
                if (ch == '\n') ch = ' ';
            // One space is taken from both ends when both are there, which lets content begin or
            // end with a backtick: "`` `a` ``" gives "`a`". Content made up of spaces alone is
            // left as it is.
            if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' &&
                content.find_first_not_of(' ') != std::string::npos)
                content = content.substr(1, content.size() - 2);
            pieces_.push_back(Piece{PieceKind::kCode, std::move(content), false});
            pos_ = at;
            return;
        }
        // Remembered so that a text full of unmatched backtick runs is not searched to its end
        // from each of them. Runs of 32 or more have no slot and are searched again.
        if (run < no_closer_after_.size()) no_closer_after_[run] = pos_;
        add_text(src_.substr(open, run));
    }

    // The start of the text counts as a newline, hence as whitespace. Continuation bytes are
    // stepped over so that a whole UTF-8 character is decoded rather than its last byte.
    std::int32_t code_point_before(std::size_t at) const {
        if (at == 0) return '\n';
        std::size_t from = at - 1;
        while (from > 0 && utf8::is_continuation(src_[from])) --from;
        return static_cast<std::int32_t>(utf8::decode(src_.substr(0, at), from).code_point);
    }

    std::int32_t code_point_at(std::size_t at) const {
        if (at >= src_.size()) return '\n';
        return static_cast<std::int32_t>(utf8::decode(src_, at).code_point);
    }

    // Classifies a run by its neighbours and queues it if it can open or close. Whether it does is
    // decided later in process_emphasis().
    void delimiter_run(char c) {
        const std::size_t from = pos_;
        while (pos_ < src_.size() && src_[pos_] == c) ++pos_;
        const std::size_t run = pos_ - from;
        // Strike-through takes one or two tildes; longer runs are text.
        if (c == '~' && run > 2) {
            add_text(src_.substr(from, run));
            return;
        }
        const std::int32_t before = code_point_before(from);
        const std::int32_t after = code_point_at(pos_);
        const bool space_before = is_unicode_space(before), space_after = is_unicode_space(after);
        const bool punct_before = is_unicode_punct(before), punct_after = is_unicode_punct(after);
        // A run can open when text follows it directly. If punctuation follows, there must also be
        // whitespace or punctuation in front. The line below mirrors this for closing.
        const bool left = !space_after && (!punct_after || space_before || punct_before);
        const bool right = !space_before && (!punct_before || space_after || punct_after);
        bool can_open = left, can_close = right;
        // An underscore between two letters could do both and may then do neither: in "snake_case"
        // left and right are true and no punctuation is near, so it stays literal.
        if (c == '_') {
            can_open = left && (!right || punct_before);
            can_close = right && (!left || punct_after);
        }
        // The delimiters are stored as visible text. A match shortens that text, so whatever
        // remains unmatched shows up without further work.
        const std::size_t piece = add_piece(PieceKind::kText, std::string(src_.substr(from, run)));
        if (!can_open && !can_close) return;
        Delim delim{piece, c, run, run, can_open, can_close};
        delim.prev = last_delim_;
        delims_.push_back(delim);
        const int index = static_cast<int>(delims_.size()) - 1;
        if (last_delim_ >= 0) delims_[static_cast<std::size_t>(last_delim_)].next = index;
        last_delim_ = index;
    }

    // Unlinks the entry but leaves it in the vector, since other entries and brackets hold
    // indices. A second removal does nothing, which protects the neighbours' links from being
    // rewritten with stale values.
    void remove_delim(int index) {
        Delim& delim = delims_[static_cast<std::size_t>(index)];
        if (!delim.alive) return;
        delim.alive = false;
        if (delim.prev >= 0) delims_[static_cast<std::size_t>(delim.prev)].next = delim.next;
        if (delim.next >= 0) delims_[static_cast<std::size_t>(delim.next)].prev = delim.prev;
        if (last_delim_ == index) last_delim_ = delim.prev;
    }

    // Three characters, three lengths modulo 3 and two can_open states make 18 slots. A "_" closer
    // of original length 4 that can also open gets (1 * 3 + 1) * 2 + 1 = 9. Closers in one slot
    // accept the same openers, except that tildes also compare their lengths.
    static std::size_t bottom_slot(const Delim& closer) {
        const std::size_t by_char = closer.ch == '*' ? 0 : closer.ch == '_' ? 1 : 2;
        return (by_char * 3 + closer.orig % 3) * 2 + (closer.can_open ? 1 : 0);
    }

    // Pairs closers with the nearest fitting opener among the delimiters behind index bottom, then
    // removes those left over. delims_ does not grow here, so references into it stay valid.
    void process_emphasis(int bottom) {
        // Per slot, the index at or below which an earlier closer already found no opener. Without
        // it, many unmatched closers would each walk the whole list.
        std::array<int, 18> openers_bottom;
        openers_bottom.fill(bottom);
        int current = -1;
        // A live bottom leads to its successor by link. Otherwise, as with -1, the first live
        // entry is found by index, which follows source order.
        if (bottom >= 0 && delims_[static_cast<std::size_t>(bottom)].alive) {
            current = delims_[static_cast<std::size_t>(bottom)].next;
        } else {
            for (int at = bottom + 1; at < static_cast<int>(delims_.size()); ++at)
                if (delims_[static_cast<std::size_t>(at)].alive) {
                    current = at;
                    break;
                }
        }
        while (current >= 0) {
            Delim& closer = delims_[static_cast<std::size_t>(current)];
            if (!closer.can_close) {
                current = closer.next;
                continue;
            }
            const std::size_t slot = bottom_slot(closer);
            int opener_index = closer.prev;
            bool found = false;
            while (opener_index >= 0 && opener_index > bottom && opener_index > openers_bottom[slot]) {
                const Delim& opener = delims_[static_cast<std::size_t>(opener_index)];
                if (opener.ch == closer.ch && opener.can_open) {
                    if (closer.ch == '~') {
                        // Tildes match on equal length, so "~~a~" is not struck through.
                        found = opener.count == closer.count;
                    } else {
                        // If either run could both open and close, lengths adding up to a multiple
                        // of 3 do not match unless both are multiples themselves. In "*foo**bar*"
                        // the "**" can do both and 1 + 2 = 3, so it pairs with neither "*"; the
                        // outer two match and "**" stays as text inside the emphasis.
                        const bool odd_match = (opener.can_close || closer.can_open) &&
                                               (opener.orig + closer.orig) % 3 == 0 &&
                                               !(opener.orig % 3 == 0 && closer.orig % 3 == 0);
                        found = !odd_match;
                    }
                    if (found) break;
                }
                opener_index = opener.prev;
            }
            if (!found) {
                // Later closers of this slot need not look at closer.prev or further back.
                openers_bottom[slot] = closer.prev;
                const int next = closer.next;
                // A run that can also open stays in the list as a possible opener for what
                // follows.
                if (!closer.can_open) remove_delim(current);
                current = next;
                continue;
            }
            Delim& opener = delims_[static_cast<std::size_t>(opener_index)];
            // Two characters are taken when both sides have them. "***a***" first uses 2 and 2 for
            // strong, then the remaining 1 and 1 for emphasis.
            const std::size_t used =
                closer.ch == '~' ? closer.count : (closer.count >= 2 && opener.count >= 2 ? 2 : 1);
            const Mark mark = closer.ch == '~' ? Mark::kStrike : used == 2 ? Mark::kStrong : Mark::kEmphasis;
            opener.count -= used;
            closer.count -= used;
            pieces_[opener.piece].text.resize(opener.count);
            pieces_[closer.piece].text.resize(closer.count);
            auto& opens = pieces_[opener.piece].after;
            // Later matches of the same opener lie further out, so they go to the front and open
            // first. The closer appends instead, closing the inner span first; together this keeps
            // the events nested.
            opens.insert(opens.begin(), MarkEvent{mark, true});
            pieces_[closer.piece].before.push_back(MarkEvent{mark, false});
            // Delimiters between the two ends are dropped, since a later match would overlap this
            // span. In "*a _b* c_" both underscores remain text.
            for (int between = opener.next; between >= 0 && between != current;) {
                const int next = delims_[static_cast<std::size_t>(between)].next;
                remove_delim(between);
                between = next;
            }
            if (opener.count == 0) remove_delim(opener_index);
            // A closer with characters left stays current and looks for another opener on the next
            // turn.
            if (closer.count == 0) {
                const int next = closer.next;
                remove_delim(current);
                current = next;
            }
        }
        while (last_delim_ > bottom) remove_delim(last_delim_);
    }

    void open_bracket(bool image, std::size_t length) {
        const std::size_t piece = add_piece(PieceKind::kText, std::string(src_.substr(pos_, length)));
        // Records the last live delimiter, so that close_bracket() can settle those inside the
        // brackets separately.
        brackets_.push_back(Bracket{piece, image, last_delim_});
        pos_ += length;
    }

    // "(destination "title")" at `at`: the destination and the offset after ")".
    // Linear over a paragraph: an unclosed title is remembered and a bare destination gives up
    // past kMaxDestinationParens open parentheses, so unbalanced "](" runs cannot rescan the rest.
    std::optional<std::pair<std::string, std::size_t>> inline_destination(std::size_t at) {
        if (at >= src_.size() || src_[at] != '(') return std::nullopt;
        ++at;
        const auto skip_space = [&] {
            while (at < src_.size() && (src_[at] == ' ' || src_[at] == '\t' || src_[at] == '\n')) ++at;
        };
        skip_space();
        std::string destination;
        // The angle form may contain spaces and unbalanced parentheses, but a newline or another
        // "<" ends the attempt.
        if (at < src_.size() && src_[at] == '<') {
            const std::size_t from = ++at;
            while (at < src_.size() && src_[at] != '>' && src_[at] != '\n' && src_[at] != '<') {
                if (src_[at] == '\\' && at + 1 < src_.size()) ++at;
                ++at;
            }
            if (at >= src_.size() || src_[at] != '>') return std::nullopt;
            destination = unescape(src_.substr(from, at - from));
            ++at;
        } else {
            const std::size_t from = at;
            // Nested parentheses have to balance: in "(a(b)c)" the inner pair raises and lowers
            // depth, the last ")" meets depth 0 and ends the destination "a(b)c".
            int depth = 0;
            while (at < src_.size()) {
                const auto ch = static_cast<unsigned char>(src_[at]);
                if (ch <= 0x20 || ch == 0x7F) break;
                if (ch == '\\' && at + 1 < src_.size() && is_ascii_punct(src_[at + 1])) {
                    at += 2;
                    continue;
                }
                if (ch == '(' && ++depth > kMaxDestinationParens) return std::nullopt;
                if (ch == ')') {
                    if (depth == 0) break;
                    --depth;
                }
                ++at;
            }
            if (depth != 0) return std::nullopt;
            destination = unescape(src_.substr(from, at - from));
        }
        const std::size_t before_space = at;
        skip_space();
        // A title needs whitespace between it and the destination.
        if (at < src_.size() && at > before_space && (src_[at] == '"' || src_[at] == '\'' || src_[at] == '(')) {
            const char close = src_[at] == '(' ? ')' : src_[at];
            std::size_t& unclosed_from = no_title_closer_after_[close == '"' ? 0 : close == '\'' ? 1 : 2];
            ++at;
            // Zero means nothing recorded yet; a real offset cannot be 0, because at least "("
            // precedes it.
            if (unclosed_from != 0 && at >= unclosed_from) return std::nullopt;
            const std::size_t title_from = at;
            while (at < src_.size() && src_[at] != close) {
                if (src_[at] == '\\' && at + 1 < src_.size()) ++at;
                ++at;
            }
            if (at >= src_.size()) {
                unclosed_from = title_from;
                return std::nullopt;
            }
            ++at;
            skip_space();
        }
        if (at >= src_.size() || src_[at] != ')') return std::nullopt;
        return std::pair{std::move(destination), at + 1};
    }

    void close_bracket() {
        if (brackets_.empty()) {
            add_text("]");
            ++pos_;
            return;
        }
        const Bracket bracket = brackets_.back();
        // The index of the bracket being closed is size - 1; below link_floor_ it lies around a
        // finished link and may not become one. Images are exempt, so they can contain links.
        const bool active = bracket.image || brackets_.size() - 1 >= link_floor_;
        brackets_.pop_back();
        // Lowers the floor as the stack shrinks, so brackets pushed later are active again. In "[a
        // [b](u) c](v) [d](w)" the inner link sets the floor to 1, the outer "[" at index 0 is
        // refused, the floor drops to 0 and "[d](w)" is a link.
        link_floor_ = std::min(link_floor_, brackets_.size());
        auto destination = active ? inline_destination(pos_ + 1) : std::nullopt;
        if (!destination) {
            add_text("]");
            ++pos_;
            return;
        }
        // This reference is dead once add_piece() below appends, as the vector may reallocate.
        Piece& open = pieces_[bracket.piece];
        open.kind = bracket.image ? PieceKind::kImageOpen : PieceKind::kLinkOpen;
        open.text = std::move(destination->first);
        add_piece(bracket.image ? PieceKind::kImageClose : PieceKind::kLinkClose, {});
        pos_ = destination->second;
        // Settles emphasis inside the link now and removes those delimiters, so that no span
        // starts within the link and ends outside it. The replay pops by position and relies on
        // that.
        process_emphasis(bracket.delim_bottom);
        // Links do not nest: every earlier "[" becomes plain text.
        if (!bracket.image) link_floor_ = brackets_.size();
    }

    // Expects "<" at the start and returns the length including both angle brackets, or 0. email
    // is written on success.
    std::size_t autolink_length(std::string_view text, bool& email) const {
        // <scheme:...>
        std::size_t at = 1;
        if (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) {
            while (at < text.size() && at <= 33 &&
                   (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '+' || text[at] == '.' ||
                    text[at] == '-'))
                ++at;
            // With the name starting at index 1, these bounds allow schemes of 2 to 32 characters.
            if (at >= 3 && at <= 33 && at < text.size() && text[at] == ':') {
                while (at < text.size() && text[at] != '>' && text[at] != '<' &&
                       static_cast<unsigned char>(text[at]) > 0x20)
                    ++at;
                if (at < text.size() && text[at] == '>') {
                    email = false;
                    return at + 1;
                }
            }
        }
        // <local@domain>
        at = 1;
        const std::string_view local_chars = ".!#$%&'*+/=?^_`{|}~-";
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) ||
                                    local_chars.find(text[at]) != std::string_view::npos))
            ++at;
        if (at == 1 || at >= text.size() || text[at] != '@') return 0;
        const std::size_t domain = ++at;
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '-' || text[at] == '.'))
            ++at;
        // The domain may not be empty or end in "." or "-".
        if (at == domain || at >= text.size() || text[at] != '>' || text[at - 1] == '.' || text[at - 1] == '-') return 0;
        email = true;
        return at + 1;
    }

    // Expects "<" at the start and returns the length of one complete tag or comment, or 0. It
    // checks form and not the tag's name, and a closing tag may carry no attributes.
    std::size_t html_tag_length(std::string_view text) const {
        if (text.starts_with("<!--")) {
            const std::size_t end = text.find("-->", 4);
            return end == std::string_view::npos ? 0 : end + 3;
        }
        std::size_t at = 1;
        const bool closing = at < text.size() && text[at] == '/';
        if (closing) ++at;
        if (at >= text.size() || !std::isalpha(static_cast<unsigned char>(text[at]))) return 0;
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '-')) ++at;
        const auto is_space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; };
        for (;;) {
            const std::size_t before_space = at;
            while (at < text.size() && is_space(text[at])) ++at;
            if (at >= text.size()) return 0;
            if (text[at] == '>') return at + 1;
            if (!closing && text[at] == '/' && at + 1 < text.size() && text[at + 1] == '>') return at + 2;
            // An attribute must be set off by whitespace from what comes before it.
            if (closing || at == before_space) return 0;
            const char first = text[at];
            if (!std::isalpha(static_cast<unsigned char>(first)) && first != '_' && first != ':') return 0;
            while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_' ||
                                        text[at] == '.' || text[at] == ':' || text[at] == '-'))
                ++at;
            // Looks ahead past whitespace without consuming it. If no "=" follows, the attribute
            // has no value and the next turn still has to see that whitespace as the separator.
            std::size_t look = at;
            while (look < text.size() && is_space(text[look])) ++look;
            if (look < text.size() && text[look] == '=') {
                at = look + 1;
                while (at < text.size() && is_space(text[at])) ++at;
                if (at >= text.size()) return 0;
                if (text[at] == '"' || text[at] == '\'') {
                    // Jumping to the matching quote lets a quoted value contain ">" without ending
                    // the tag.
                    const std::size_t end = text.find(text[at], at + 1);
                    if (end == std::string_view::npos) return 0;
                    at = end + 1;
                } else {
                    const std::size_t from = at;
                    while (at < text.size() && !is_space(text[at]) &&
                           std::string_view("\"'=<>`").find(text[at]) == std::string_view::npos)
                        ++at;
                    if (at == from) return 0;
                }
            }
        }
    }

    void angle() {
        const std::string_view rest = src_.substr(pos_);
        bool email = false;
        // Autolinks are tried ahead of tags. The address goes straight into pieces, so delimiters
        // and entities inside it are not interpreted.
        if (const std::size_t length = autolink_length(rest, email)) {
            const std::string_view address = rest.substr(1, length - 2);
            add_piece(PieceKind::kLinkOpen, (email ? "mailto:" : "") + std::string(address));
            add_piece(PieceKind::kText, std::string(address));
            add_piece(PieceKind::kLinkClose, {});
            pos_ += length;
            return;
        }
        if (const std::size_t length = html_tag_length(rest)) {
            // The tag is kept as visible text in a piece of its own; its characters skip the
            // inline scan, so a "*" in an attribute opens nothing.
            add_piece(PieceKind::kText, std::string(rest.substr(0, length)));
            pos_ += length;
            return;
        }
        add_text("<");
        ++pos_;
    }

    void entity() {
        std::string decoded;
        const std::size_t used = decode_entity(src_.substr(pos_), decoded);
        if (used == 0) {
            add_text("&");
            ++pos_;
            return;
        }
        // Decoded characters enter as text: "&#42;" shows a star and cannot start emphasis.
        add_text(decoded);
        pos_ += used;
    }

    std::string_view src_;
    std::size_t pos_ = 0;
    std::vector<Piece> pieces_;
    std::vector<Delim> delims_;
    int last_delim_ = -1;
    std::vector<Bracket> brackets_;
    std::size_t link_floor_ = 0;  // brackets below this index can no longer open a link
    // Indexed by the length of the backtick run; 0 means no failed search yet. A recorded offset
    // is at least 1, as it lies behind the opening run.
    std::array<std::size_t, 32> no_closer_after_{};
    // Per title closer (", ', ")"): a title opened at or after this offset never closes.
    std::array<std::size_t, 3> no_title_closer_after_{};
};

// The complete style in force at one nesting level, copied from the level below and then altered,
// so that a pop restores everything at once.
struct Frame {
    SharedText link;
    float size = 0.0f;
    RunFace face = RunFace::kRegular;
    bool strike = false;
};

// Compares the text when the pointers differ, so neighbouring links to the same destination can
// share a run. A missing link equals another missing one.
bool same_link(const SharedText& a, const SharedText& b) {
    if (!a || !b) return !a && !b;
    return a == b || *a == *b;
}

// Replays pieces and marks in order. The bottom frame comes from the caller's base style and is
// not popped.
class RunBuilder {
public:
    explicit RunBuilder(const InlineBase& base) : code_scale_(base.code_scale) {
        frames_.push_back(Frame{nullptr, base.size, base.face, false});
    }

    void mark(const MarkEvent& event) {
        if (!event.open) return pop();
        Frame frame = frames_.back();
        if (event.mark == Mark::kEmphasis) frame.face = after_emphasis(frame.face);
        else if (event.mark == Mark::kStrong) frame.face = after_strong(frame.face);
        else frame.strike = true;
        frames_.push_back(std::move(frame));
    }

    // Consumes the piece: link and image destinations are moved out of it.
    void piece(Piece& piece) {
        switch (piece.kind) {
            case PieceKind::kText: return append(piece.text, false);
            case PieceKind::kCode: return append(piece.text, true);
            case PieceKind::kSoftBreak: return append(" ", false);
            case PieceKind::kHardBreak: return append("\n", false);
            case PieceKind::kLinkOpen: {
                Frame frame = frames_.back();
                frame.link = std::make_shared<const std::string>(std::move(piece.text));
                frames_.push_back(std::move(frame));
                return;
            }
            case PieceKind::kLinkClose: return pop();
            case PieceKind::kImageOpen:
                // An image inside an image's text only adds to the outer alt text.
                if (image_depth_++ == 0) {
                    image_url_ = std::make_shared<const std::string>(std::move(piece.text));
                    image_alt_.clear();
                }
                return;
            case PieceKind::kImageClose:
                if (image_depth_ > 0 && --image_depth_ == 0)
                    runs_.emplace_back(ImageRun{std::move(image_alt_), std::move(image_url_)});
                return;
        }
    }

    std::vector<InlineRun> take() { return std::move(runs_); }

private:
    void pop() {
        if (frames_.size() >= 2) frames_.pop_back();
    }

    void append(std::string_view text, bool code) {
        // Matched delimiters have been cut to empty text and must not produce runs.
        if (text.empty()) return;
        // Inside an image the text, code included, collects as plain alt text; faces, sizes and
        // links are left out.
        if (image_depth_ > 0) {
            image_alt_.append(text);
            return;
        }
        const Frame& top = frames_.back();
        const RunFace face = code ? RunFace::kCode : top.face;
        // Code scales the surrounding size and replaces the face, so emphasis around a code span
        // does not show in its face. Link and strike still apply.
        const float size = code ? code_scale_ * top.size : top.size;
        if (!runs_.empty()) {
            // Extends the last run if nothing visible differs. Sizes can be compared exactly
            // because equal ones come from the same copy or the same product.
            if (auto* last = std::get_if<TextRun>(&runs_.back());
                last && last->face == face && last->size == size && last->strike == top.strike &&
                last->code == code && same_link(last->link, top.link)) {
                last->text.append(text);
                return;
            }
        }
        runs_.emplace_back(TextRun{std::string(text), top.link, size, top.strike, code, face});
    }

    float code_scale_;
    std::vector<Frame> frames_;
    std::vector<InlineRun> runs_;
    int image_depth_ = 0;
    std::string image_alt_;
    SharedText image_url_;
};

}  // namespace

// Faces with no italic counterpart here, code among them, come back unchanged, and so does one
// that is already italic: nested emphasis does not toggle back.
RunFace after_emphasis(RunFace face) {
    switch (face) {
        case RunFace::kRegular: return RunFace::kItalic;
        case RunFace::kBold: return RunFace::kBoldItalic;
        default: return face;
    }
}

// Adds bold in the same way, so emphasis and strong reach bold italic in either order.
RunFace after_strong(RunFace face) {
    switch (face) {
        case RunFace::kRegular: return RunFace::kBold;
        case RunFace::kItalic: return RunFace::kBoldItalic;
        default: return face;
    }
}

// Empty text yields no runs. The runs own their strings and do not refer to the source.
std::vector<InlineRun> render_inline(std::string_view text, const InlineBase& base) {
    if (text.empty()) return {};
    std::vector<Piece> pieces = InlineParser(text).parse();
    RunBuilder builder(base);
    for (Piece& piece : pieces) {
        // The order matters: closing marks, then the piece, then opening marks. Otherwise leftover
        // delimiters would take on the style of the span they border.
        for (const MarkEvent& event : piece.before) builder.mark(event);
        builder.piece(piece);
        for (const MarkEvent& event : piece.after) builder.mark(event);
    }
    return builder.take();
}

}  // namespace velmar::markdown
