#include "dataview/velmar_dataview/machine/tree_stream.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/json/record.hpp"
#include "dataview/velmar_dataview/machine/data_reply.hpp"
#include "dataview/velmar_dataview/mock/cells.hpp"

namespace velmar::velmar_dataview {
namespace {

using dataview::RowStore;

// Each step returns false when the text leaves the plain shape or does not read; the caller
// then gives up on the whole text.
class TreeStream {
public:
    explicit TreeStream(std::string_view text) : in_(text) {}

    std::optional<StreamedResponse> read() {
        StreamedResponse out;
        if (!response(out) || !in_.finish()) return std::nullopt;
        return out;
    }

private:
    // A cell read from a positional list before it is placed in id order.
    struct Slot {
        bool present = false;
        bool text = false;
        double number = 0.0;
        std::uint32_t text_id = 0;
    };
    // The groups of one node being read, placed as one block with its leaves after them.
    struct Level {
        std::vector<RowStore::Node> groups;
    };

    template <class T>
    bool read_form(T& out) {
        auto read = json::Form<T>::read(in_);
        if (!read) return false;
        out = std::move(*read);
        return true;
    }

    bool response(StreamedResponse& out) {
        if (in_.peek() != '{' || !in_.enter_object({})) return false;
        unsigned seen = 0;
        for (;;) {
            std::string_view key;
            auto more = in_.next_key(key);
            if (!more) return false;
            if (!*more) return true;
            const unsigned bit = key == "dataViewSpecDTO" ? 1u
                                 : key == "tree"          ? 2u
                                 : key == "pivot"         ? 4u
                                 : key == "errors"        ? 8u
                                 : key == "metadata"      ? 16u
                                                          : 0u;
            if (bit == 0) {
                if (!in_.skip()) return false;
                continue;
            }
            if ((seen & bit) != 0) return false;
            seen |= bit;
            bool read = false;
            switch (bit) {
                case 1u: read = read_form(out.data_view_spec); break;
                case 2u: {
                    auto is_null = in_.null();
                    if (!is_null) return false;
                    read = *is_null || tree(out.tree.emplace());
                    break;
                }
                case 4u: {  // a pivot is for the document's reader
                    auto is_null = in_.null();
                    read = is_null && *is_null;
                    break;
                }
                case 8u: read = read_form(out.errors); break;
                default: read = read_form(out.metadata); break;
            }
            if (!read) return false;
        }
    }

    bool tree(dataview::TreeAnswer& out) {
        if (in_.peek() != '{' || !in_.enter_object({})) return false;
        bool columns_read = false, root_read = false;
        RowStore::Node root;
        for (;;) {
            std::string_view key;
            auto more = in_.next_key(key);
            if (!more) return false;
            if (!*more) break;
            if (key == "columns") {
                if (columns_read || root_read || !read_form(columns_) || !take_columns()) return false;
                columns_read = true;
            } else if (key == "root") {
                if (!columns_read || root_read || !node(0, root)) return false;
                root_read = true;
            } else if (!in_.skip()) {
                return false;
            }
        }
        if (!root_read) return false;
        auto store = rows_.finish(root.first_child, root.child_count);
        if (root.cell_count != 0) out.totals = dataview::CellsRef(store.get(), root.first_cell, root.cell_count).to_map();
        out.rows = dataview::Rows(std::move(store));
        return true;
    }

    // The columns' ids as texts of the store, and their id order; false when an id repeats.
    bool take_columns() {
        order_.resize(columns_.size());
        for (std::uint32_t index = 0; index < order_.size(); ++index) order_[index] = index;
        std::sort(order_.begin(), order_.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return columns_[a].id < columns_[b].id; });
        for (std::size_t at = 1; at < order_.size(); ++at) {
            if (columns_[order_[at - 1]].id == columns_[order_[at]].id) return false;
        }
        column_ids_.clear();
        for (const dataview::FieldSpec& column : columns_) column_ids_.push_back(rows_.text(column.id));
        slots_.resize(columns_.size());
        kinds_.clear();
        for (const dataview::FieldSpec& column : columns_) kinds_.push_back({numeric_column(column), text_column(column)});
        return true;
    }

    // A positional list of values into the node's cells in id order; with `label`, also the text
    // of the first column's cell.
    bool cells(RowStore::Node& made, bool label) {
        if (!in_.enter_array("a sequence")) return false;
        std::size_t position = 0;
        for (;; ++position) {
            auto more = in_.next_element();
            if (!more) return false;
            if (!*more) break;
            if (position >= slots_.size()) {
                if (!in_.skip()) return false;
                continue;
            }
            if (!slot(slots_[position], position)) return false;
        }
        place_cells(made, label, std::min(position, slots_.size()));
        return true;
    }

    // The cells read into slots_[0, read) placed in id order, and the slots cleared.
    [[gnu::always_inline]] void place_cells(RowStore::Node& made, bool label, std::size_t read) {
        made.first_cell = rows_.cell_count();
        for (const std::uint32_t index : order_) {
            if (index >= read || !slots_[index].present) continue;
            const Slot& cell = slots_[index];
            if (cell.text) {
                rows_.add_text(column_ids_[index], cell.text_id);
            } else {
                rows_.add_number(column_ids_[index], cell.number);
            }
        }
        made.cell_count = rows_.cell_count() - made.first_cell;
        if (label && read > 0 && slots_[0].present) {
            made.label = slots_[0].text ? slots_[0].text_id : rows_.text(number_text(slots_[0].number));
        }
        for (std::size_t index = 0; index < read; ++index) slots_[index].present = false;
    }
    // As place_cells for a leaf quick_leaf has read, which has a cell in each of slots_[0, read)
    // and leaves the slots' `present` alone.
    [[gnu::always_inline]] void place_quick(RowStore::Node& made, std::size_t read) {
        made.first_cell = rows_.cell_count();
        for (const std::uint32_t index : order_) {
            if (index >= read) continue;
            const Slot& cell = slots_[index];
            if (cell.text) {
                rows_.add_text(column_ids_[index], cell.text_id);
            } else {
                rows_.add_number(column_ids_[index], cell.number);
            }
        }
        made.cell_count = rows_.cell_count() - made.first_cell;
        made.label = slots_[0].text ? slots_[0].text_id : rows_.text(number_text(slots_[0].number));
    }

    // Whitespace between a leaf's tokens is rare: one test finds there is none.
    [[gnu::always_inline]] static std::size_t after_space(std::string_view text, std::size_t at) {
        while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ' &&
               (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) {
            ++at;
        }
        return at;
    }
    // From `at`, the first byte that ends a string without escapes: a quote, a backslash, a
    // control byte or one beyond ASCII.
    [[gnu::always_inline]] static std::size_t plain_end(std::string_view text, std::size_t at) {
        const std::size_t size = text.size();
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
        for (; at + 16 <= size; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            // As signed bytes, everything from 0x80 on is below 0x20 too.
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                              _mm_cmplt_epi8(bytes, space));
            if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop)); mask != 0) {
                return at + static_cast<std::size_t>(__builtin_ctz(mask));
            }
        }
#endif
        for (; at < size; ++at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) break;
        }
        return at;
    }

    // The digits from `at` appended to `magnitude` (which wraps past 19 digits: the callers
    // refuse such numbers), `at` moved past them: how many there were. Up to seven digits with
    // sixteen bytes to read are taken in one step, without a test a digit.
    [[gnu::always_inline]] static std::size_t add_digits(std::string_view text, std::size_t& at, std::uint64_t& magnitude) {
        static constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        const char* const bytes = text.data();
        const std::size_t size = text.size();
        if (size - at >= 16) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030;
            // A byte's high half is not 3, or adding 6 to it carries: no digit. A carry out of a
            // byte reaches only the bytes after it, past the first that is no digit.
            const std::uint64_t stops = ((word & kHigh) ^ kThrees) | (((word + 0x0606060606060606) & kHigh) ^ kThrees);
            if (stops != 0) {
                const auto count = static_cast<std::size_t>(__builtin_ctzll(stops)) / 8;
                if (count == 0) return 0;
                // The digits less '0' each, moved to the word's top so that zero bytes lead.
                std::uint64_t digits = (word - kThrees) << (8 * (8 - count));
                digits = digits * 10 + (digits >> 8);
                const std::uint64_t value = (((digits & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
                                             (((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >> 32;
                magnitude = magnitude * kPowers[count] + value;
                at += count;
                return count;
            }
        }
        const std::size_t from = at;
        for (; at < size && static_cast<unsigned char>(bytes[at] - '0') <= 9; ++at) {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(bytes[at] - '0');
        }
        return at - from;
    }

    // Leaves in the usual form from the reader's place, the first element of the list or one
    // after a comma, until one is not (or the list ends), each placed in the store as it is
    // read: how many were read. The reader is left just past the last one read, before its
    // separator, for next_element to go on from.
    std::size_t quick_leaves(std::size_t depth) {
        const std::string_view text = in_.text();
        std::size_t at = in_.offset(), count = 0;
        for (;;) {
            RowStore::Node leaf;
            if (!quick_leaf(depth, at, leaf)) break;
            rows_.add_node(leaf);
            ++count;
            in_.passed_value(at);
            at = after_space(text, at);
            if (at >= text.size() || text[at] != ',') break;
            at = after_space(text, at + 1);
        }
        return count;
    }

    // A leaf in the usual form, {"values": [texts and numbers]}, read straight from the text
    // without the reader's steps: texts without escapes, whole numbers of up to 18 digits and
    // plain fractions, each read as slot() reads it. Anything else (another key, an escape, an
    // exponent, a literal, a nested value, a number kept as text) gives false with no node or
    // cell placed, and the caller reads the leaf the usual way. On success `at` is just past it.
    bool quick_leaf(std::size_t depth, std::size_t& at_leaf, RowStore::Node& made) {
        // The leaf's object and its list lie two and three levels below its node's object, far
        // from the reader's nesting limit at this depth.
        constexpr std::size_t kQuickDepth = 50;
        if (depth > kQuickDepth || slots_.empty()) return false;
        const std::string_view text = in_.text();
        const char* const bytes = text.data();
        const std::size_t size = text.size();
        constexpr std::string_view kKey = "\"values\"";
        std::size_t at = at_leaf;
        if (at >= size || bytes[at] != '{') return false;
        at = after_space(text, at + 1);
        if (size - at < kKey.size() || std::memcmp(bytes + at, kKey.data(), kKey.size()) != 0) return false;
        at = after_space(text, at + kKey.size());
        if (at >= size || bytes[at] != ':') return false;
        at = after_space(text, at + 1);
        if (at >= size || bytes[at] != '[') return false;
        at = after_space(text, at + 1);
        std::size_t position = 0;
        for (;; ++position) {
            if (position >= slots_.size() || !quick_cell(text, at, position)) return false;
            at = after_space(text, at);
            if (at >= size) return false;
            if (bytes[at] == ']') break;
            if (bytes[at] != ',') return false;
            at = after_space(text, at + 1);
        }
        at = after_space(text, at + 1);
        if (at >= size || bytes[at] != '}') return false;
        place_quick(made, position + 1);
        at_leaf = at + 1;
        return true;
    }

    // One cell at `at` into slots_[position]. Its text is kept at once: should the leaf give up
    // later, the usual reading of it keeps the same text, in the same order.
    [[gnu::always_inline]] bool quick_cell(std::string_view text, std::size_t& at, std::size_t position) {
        static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const std::size_t size = text.size();
        const char* const bytes = text.data();
        if (at >= size) return false;
        Slot& out = slots_[position];
        if (bytes[at] == '"') {
            const std::size_t end = plain_end(text, at + 1);
            if (end >= size || bytes[end] != '"') return false;
            const std::string_view cell = text.substr(at + 1, end - at - 1);
            at = end + 1;
            if (const auto number = kinds_[position].numeric ? text_cell_number(cell) : std::nullopt) {
                out.text = false;
                out.number = *number;
            } else {
                out.text = true;
                out.text_id = short_text(text, cell);
            }
            return true;
        }
        // A number: the JSON grammar without an exponent, as the reader takes it, its digits
        // summed as they are read.
        if (kinds_[position].text) return false;
        const bool negative = bytes[at] == '-';
        if (negative) ++at;
        const std::size_t digits_at = at;
        std::uint64_t magnitude = 0;
        const std::size_t digits = add_digits(text, at, magnitude);
        if (digits == 0 || (bytes[digits_at] == '0' && digits > 1)) return false;
        std::size_t fraction = 0;
        if (at < size && bytes[at] == '.') {
            ++at;
            fraction = add_digits(text, at, magnitude);
            if (fraction == 0) return false;
        }
        if (at < size && (bytes[at] == 'e' || bytes[at] == 'E')) return false;
        out.text = false;
        if (fraction != 0) {
            // At most 15 digits in all are exact in a double, and so is the power of ten they
            // are divided by, so the one division rounds as reading the text does.
            if (digits + fraction > 15) return false;
            const double number = static_cast<double>(magnitude) / kTens[fraction];
            out.number = negative ? -number : number;
            return true;
        }
        if (digits > 18) return false;
        const auto whole = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        out.number = static_cast<double>(whole);
        return true;
    }

    // The store's number for a cell's text. Most cells of a large answer are short texts (codes,
    // names) seen many times: those of up to seven bytes are looked up first by their bytes as
    // one word, a multiply and a compare, before the store's table hashes and compares the text.
    // `cell` lies in `text`, whose bytes after it the word may read.
    [[gnu::always_inline]] std::uint32_t short_text(std::string_view text, std::string_view cell) {
        if (std::endian::native != std::endian::little || cell.size() > 7 ||
            static_cast<std::size_t>(text.data() + text.size() - cell.data()) < 8) {
            return rows_.text(cell);
        }
        std::uint64_t word;
        std::memcpy(&word, cell.data(), sizeof word);
        // The length (plus one, so that no key is 0, an empty entry) in the top byte.
        const std::uint64_t key = (word & ((std::uint64_t{1} << (8 * cell.size())) - 1)) |
                                  (static_cast<std::uint64_t>(cell.size() + 1) << 56);
        ShortText& entry = short_texts_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kShortTextBits)];
        if (entry.key != key) entry = {key, rows_.text(cell)};
        return entry.id;
    }

    bool slot(Slot& out, std::size_t position) {
        const char c = in_.peek();
        if (c == '"') {
            if (!in_.string_into(text_)) return false;
            out.present = true;
            if (const auto number = kinds_[position].numeric ? text_cell_number(text_) : std::nullopt) {
                out.text = false;
                out.number = *number;
            } else {
                out.text = true;
                out.text_id = rows_.text(text_);
            }
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return number(out, position);
        auto value = in_.value();
        if (!value) return false;
        const auto cell = answer_cell(*value, columns_[position]);
        out.present = cell.has_value();
        if (!cell) return true;
        if (const double* number = std::get_if<double>(&*cell)) {
            out.text = false;
            out.number = *number;
        } else {
            out.text = true;
            out.text_id = rows_.text(std::get<std::string>(*cell));
        }
        return true;
    }

    // A number as the tree reader keeps it: a whole number that fits 64 bits as that integer,
    // anything else as its text.
    bool number(Slot& out, std::size_t position) {
        auto token = in_.number("a number");
        if (!token) return false;
        const std::string_view text = token->text;
        const char* const end = text.data() + text.size();
        out.present = true;
        if (token->integer) {
            std::int64_t whole = 0;
            std::uint64_t large = 0;
            // Up to 18 digits cannot overflow: summed here, without from_chars' checks.
            const std::size_t digits = text.size() - (token->negative ? 1 : 0);
            if (digits <= 18) {
                std::uint64_t magnitude = 0;
                for (const char digit : text.substr(text.size() - digits)) {
                    magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
                }
                whole = token->negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
                return whole_number(out, position, static_cast<double>(whole), whole);
            }
            if (const auto read = std::from_chars(text.data(), end, whole); read.ec == std::errc{} && read.ptr == end) {
                return whole_number(out, position, static_cast<double>(whole), whole);
            }
            if (const auto read = std::from_chars(text.data(), end, large);
                !token->negative && read.ec == std::errc{} && read.ptr == end) {
                if (kinds_[position].text) return text_cell(out, std::to_string(large));
                out.text = false;
                out.number = static_cast<double>(large);
                return true;
            }
        }
        if (kinds_[position].text) return text_cell(out, text);
        double number = 0.0;
        if (short_fraction(text, number)) {
            out.text = false;
            out.number = number;
            return true;
        }
        if (std::from_chars(text.data(), end, number).ec == std::errc::result_out_of_range) {
            // from_chars leaves the number unset on overflow and underflow: the limit by exponent
            const auto e = text.find_first_of("eE");
            const bool tiny = e != std::string_view::npos && text[e + 1] == '-';
            number = tiny ? 0.0 : HUGE_VAL;
            if (token->negative) number = -number;
        }
        out.text = false;
        out.number = number;
        return true;
    }
    // A plain fraction of at most 15 digits in all ("-12.25"): its digits as a whole number are
    // exact in a double, and so is the power of ten it is divided by, so the one division rounds
    // as reading the text does. Anything else (an exponent, more digits) is left to from_chars.
    static bool short_fraction(std::string_view text, double& out) {
        static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        std::size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
        std::uint64_t digits = 0;
        int count = 0, fraction = -1;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '.' && fraction < 0) {
                fraction = 0;
                continue;
            }
            if (c < '0' || c > '9' || ++count > 15) return false;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (fraction >= 0) ++fraction;
        }
        if (count == 0) return false;
        out = static_cast<double>(digits) / kTens[fraction < 0 ? 0 : fraction];
        if (text[0] == '-') out = -out;
        return true;
    }
    bool whole_number(Slot& out, std::size_t position, double number, std::int64_t whole) {
        if (kinds_[position].text) return text_cell(out, std::to_string(whole));
        out.text = false;
        out.number = number;
        return true;
    }
    bool text_cell(Slot& out, std::string_view text) {
        out.text = true;
        out.text_id = rows_.text(text);
        return true;
    }

    // A node in object form: its aggregates become its cells, its groups and leaves one block of
    // children, the groups first.
    // The leaves go to the store as they are read, after the node's groups when those came
    // first (the usual order); groups that come after the leaves are placed, and the leaves
    // copied after them, once the node is read.
    bool node(std::size_t depth, RowStore::Node& made) {
        if (in_.peek() != '{' || !in_.enter_object({})) return false;
        if (levels_.size() <= depth) levels_.resize(depth + 1);
        levels_[depth].groups.clear();
        bool aggregates = false, leaves = false, children = false;
        std::uint32_t first_child = 0, leaf_count = 0;
        bool groups_placed = false;
        std::size_t placed_groups = 0;
        for (;;) {
            std::string_view key;
            auto more = in_.next_key(key);
            if (!more) return false;
            if (!*more) break;
            if (key == "aggregates") {
                if (aggregates || !cells(made, false)) return false;
                aggregates = true;
            } else if (key == "leaves") {
                if (leaves) return false;
                const std::vector<RowStore::Node>& groups = levels_[depth].groups;
                first_child = rows_.add_block(groups.data(), groups.size());
                groups_placed = true;
                placed_groups = groups.size();
                if (!leaf_list(depth, leaf_count)) return false;
                leaves = true;
            } else if (key == "children") {
                if (children || !child_map(depth)) return false;
                children = true;
            } else if (!in_.skip()) {
                return false;
            }
        }
        const std::vector<RowStore::Node>& groups = levels_[depth].groups;
        if (!groups_placed) {
            first_child = rows_.add_block(groups.data(), groups.size());
        } else if (groups.size() != placed_groups) {
            // Groups after the leaves: both placed again, groups first; the first copies stay unused.
            std::vector<RowStore::Node> leaf_nodes(leaf_count);
            for (std::uint32_t leaf = 0; leaf < leaf_count; ++leaf) leaf_nodes[leaf] = rows_.node(first_child + leaf);
            first_child = rows_.add_block(groups.data(), groups.size());
            rows_.add_block(leaf_nodes.data(), leaf_nodes.size());
        }
        made.child_count = static_cast<std::uint32_t>(groups.size()) + leaf_count;
        made.first_child = first_child;
        return true;
    }

    bool leaf_list(std::size_t depth, std::uint32_t& count) {
        if (!in_.enter_array("a sequence")) return false;
        for (;;) {
            auto more = in_.next_element();
            if (!more) return false;
            if (!*more) return true;
            if (const std::size_t read = quick_leaves(depth); read > 0) {
                count += static_cast<std::uint32_t>(read);
                continue;
            }
            RowStore::Node leaf;
            if (in_.peek() != '{' || !in_.enter_object({})) return false;
            bool values = false;
            for (;;) {
                std::string_view key;
                auto member = in_.next_key(key);
                if (!member) return false;
                if (!*member) break;
                if (key == "values") {
                    if (values || !cells(leaf, true)) return false;
                    values = true;
                } else if (!in_.skip()) {
                    return false;
                }
            }
            rows_.add_node(leaf);
            ++count;
        }
    }

    // Grouping values in document order; one given twice is two groups, as the records read it.
    bool child_map(std::size_t depth) {
        if (in_.peek() != '{' || !in_.enter_object({})) return false;
        for (;;) {
            std::string_view key;
            auto more = in_.next_key(key);
            if (!more) return false;
            if (!*more) return true;
            RowStore::Node group;
            group.label = rows_.text(key);
            if (!node(depth + 1, group)) return false;
            levels_[depth].groups.push_back(group);
        }
    }

    json::Reader in_;
    dataview::RowStoreBuilder rows_;
    std::vector<dataview::FieldSpec> columns_;
    std::vector<std::uint32_t> order_;       // column indexes in id order
    std::vector<std::uint32_t> column_ids_;  // the columns' ids as texts of the store
    std::vector<Slot> slots_;
    struct Kind {
        bool numeric = false;  // a text that reads as a number becomes one
        bool text = false;     // a number keeps its written text
    };
    std::vector<Kind> kinds_;  // by column
    struct ShortText {
        std::uint64_t key = 0;
        std::uint32_t id = 0;
    };
    static constexpr unsigned kShortTextBits = 12;
    std::vector<ShortText> short_texts_ = std::vector<ShortText>(std::size_t{1} << kShortTextBits);
    std::deque<Level> levels_;  // by depth; a deque keeps the levels above in place as it grows
    std::string text_;
};

}  // namespace

std::optional<StreamedResponse> read_tree_stream(std::string_view text) { return TreeStream(text).read(); }

}  // namespace velmar::velmar_dataview
