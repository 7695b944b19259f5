#include "ui/tree_template/yaml.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/key_index.hpp"
#include "base/unicode.hpp"

namespace velmar::treechart {
namespace {

using Result = std::expected<YamlValue, TemplateError>;

std::unexpected<TemplateError> refuse(std::uint32_t line, std::string message) {
    return std::unexpected(TemplateError{std::move(message), line});
}

// Blanks within a line; the reader splits lines first.
constexpr std::string_view kSpaceChars = " \t\r\f\v";

bool is_space(char c) { return kSpaceChars.find(c) != std::string_view::npos; }

std::string_view trim(std::string_view text) { return unicode::trim_ascii(text, kSpaceChars); }

bool blank(std::string_view text) { return trim(text).empty(); }

std::size_t leading_spaces(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && text[count] == ' ') ++count;
    return count;
}

struct Line {
    std::string_view content;  // from the first non-space, comment and trailing space removed
    std::uint32_t indent = 0;
    std::uint32_t number = 0;

    bool is_item() const { return content == "-" || content.starts_with("- "); }
};

struct Split {
    std::string_view key;    // trimmed, still quoted
    std::string_view value;  // trimmed
};

// "key: value": the first ':' outside quotes that is followed by a space or ends the text.
std::optional<Split> split_key(std::string_view content) {
    bool in_single = false, in_double = false;
    for (std::size_t at = 0; at < content.size(); ++at) {
        const char c = content[at];
        if (c == '"' && !in_single) in_double = !in_double;
        else if (c == '\'' && !in_double) in_single = !in_single;
        else if (c == ':' && !in_single && !in_double && (at + 1 == content.size() || content[at + 1] == ' '))
            return Split{trim(content.substr(0, at)), trim(content.substr(at + 1))};
    }
    return std::nullopt;
}

// Cuts a trailing " #..." comment, ignoring '#' inside quoted text.
std::string_view strip_comment(std::string_view content) {
    enum class Quote { kNone, kSingle, kDouble } quote = Quote::kNone;
    std::size_t single_closed_at = std::string_view::npos;
    for (std::size_t at = 0; at < content.size(); ++at) {
        const char c = content[at];
        if (quote == Quote::kSingle) {
            if (c == '\'') {
                quote = Quote::kNone;
                single_closed_at = at;
            }
            continue;
        }
        if (quote == Quote::kDouble) {
            if (c == '"') quote = Quote::kNone;
            continue;
        }
        const char before = at == 0 ? '\0' : content[at - 1];
        const bool opens = at == 0 || before == ' ' || before == '-' || before == ':';
        if (c == '\'' && (opens || single_closed_at + 1 == at)) quote = Quote::kSingle;  // '' reopens
        else if (c == '"' && opens) quote = Quote::kDouble;
        else if (c == '#' && at >= 1 && before == ' ') return content.substr(0, at);
    }
    return content;
}

std::expected<std::string, TemplateError> unquote(std::string_view text, std::uint32_t line) {
    if (text.empty()) return std::string{};
    if (text.size() == 1 && (text[0] == '"' || text[0] == '\'')) return refuse(line, "unterminated quoted scalar");
    if (text.front() == '"') {
        if (text.size() < 2 || text.back() != '"') return refuse(line, "unterminated double-quoted scalar");
        const std::string_view inner = text.substr(1, text.size() - 2);
        std::string out;
        out.reserve(inner.size());
        for (std::size_t at = 0; at < inner.size(); ++at) {
            if (inner[at] != '\\') {
                out.push_back(inner[at]);
                continue;
            }
            if (at + 1 == inner.size()) return refuse(line, "a dangling escape at the end of a scalar");
            const char next = inner[++at];
            switch (next) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case 'n': out.push_back('\n'); break;
                case 't': out.push_back('\t'); break;
                default: out.push_back('\\'); out.push_back(next); break;
            }
        }
        return out;
    }
    if (text.front() == '\'') {
        if (text.size() < 2 || text.back() != '\'') return refuse(line, "unterminated single-quoted scalar");
        const std::string_view inner = text.substr(1, text.size() - 2);
        std::string out;
        out.reserve(inner.size());
        for (std::size_t at = 0; at < inner.size(); ++at) {
            out.push_back(inner[at]);
            if (inner[at] == '\'' && at + 1 < inner.size() && inner[at + 1] == '\'') ++at;
        }
        return out;
    }
    return std::string(text);
}

YamlValue scalar_at(std::string text, std::uint32_t line) { return YamlValue{std::move(text), line}; }

std::unexpected<TemplateError> repeated(std::string_view key, std::uint32_t line) {
    return refuse(line, fmt::format("duplicate key '{}' — the subset refuses silent last-wins", key));
}

// The keys of one mapping as it is read, for its duplicate check. The first kNarrowKeys are
// checked as each is read, in a hash table small enough to stay in the caches. Past that, a table
// probed at random per key slowed with its size (nearly every probe missed the caches once it
// outgrew them), so the later keys are checked together when the mapping ends or the reading stops
// at a fault: their hashes sorted in passes that read and write in order. The repeat reported is
// still the first in reading order, before any fault read after it.
class MappingKeys {
public:
    static constexpr std::size_t kScannedKeys = 8;
    static constexpr std::size_t kNarrowKeys = 4096;

    // Records the key of `entries.back()`, read at `line`; false when it repeats an earlier key of
    // the narrow part (a repeat among wide keys shows in `first_repeat`).
    bool add(const YamlValue::Mapping& entries, std::uint32_t line) {
        const std::size_t member = entries.size() - 1;
        const std::string_view key = entries.back().key;
        if (member < kScannedKeys) {
            // Most mappings are a few keys: compared in place, with no table to allocate.
            for (std::size_t earlier = 0; earlier < member; ++earlier)
                if (entries[earlier].key == key) return false;
            return true;
        }
        if (member < kNarrowKeys) {
            const auto key_at = [&](std::size_t entry) -> std::string_view { return entries[entry].key; };
            if (member == kScannedKeys)
                for (std::size_t earlier = 0; earlier < member; ++earlier) narrow_.find_or_add(entries[earlier].key, earlier, key_at);
            return narrow_.find_or_add(key, member, key_at) == member;
        }
        if (wide_.empty()) {
            // The narrow keys join the sort, so a wide key repeating one of them is found too.
            wide_.reserve(2 * kNarrowKeys);
            for (std::size_t earlier = 0; earlier < member; ++earlier)
                wide_.push_back({tag_of(entries[earlier].key), static_cast<std::uint32_t>(earlier), 0});
        }
        wide_.push_back({tag_of(key), static_cast<std::uint32_t>(member), line});
        return true;
    }

    // The error for the first wide key (in reading order) that repeats an earlier key of the
    // mapping, if any. Reading `entries`' keys; clears the wide keys.
    std::optional<std::unexpected<TemplateError>> first_repeat(const YamlValue::Mapping& entries) {
        if (wide_.empty()) return std::nullopt;
        sort();
        const Wide* first = nullptr;
        for (std::size_t run = 0; run < wide_.size();) {
            std::size_t end = run + 1;
            while (end < wide_.size() && wide_[end].tag == wide_[run].tag) ++end;
            // Within a run the members ascend (the sort is stable): the first later one equal to
            // an earlier one is this run's first repeat.
            for (std::size_t later = run + 1; later < end; ++later) {
                if (first && wide_[later].member >= first->member) break;
                const std::string_view key = entries[wide_[later].member].key;
                bool repeats = false;
                for (std::size_t earlier = run; earlier < later && !repeats; ++earlier)
                    repeats = entries[wide_[earlier].member].key == key;
                if (repeats) {
                    first = &wide_[later];
                    break;
                }
            }
            run = end;
        }
        std::optional<std::unexpected<TemplateError>> error;
        if (first) error = repeated(entries[first->member].key, first->line);
        wide_.clear();
        return error;
    }

private:
    struct Wide {
        std::uint32_t tag;     // 32 bits of the key's hash
        std::uint32_t member;  // the entry's place in the mapping
        std::uint32_t line;    // where its key was read
    };

    static std::uint32_t tag_of(std::string_view key) { return static_cast<std::uint32_t>(key_hash(key)); }

    // By tag, stably: a least-significant-digit radix sort, a byte a pass.
    void sort() {
        spare_.resize(wide_.size());
        for (unsigned shift = 0; shift < 32; shift += 8) {
            std::array<std::size_t, 257> starts{};
            for (const Wide& entry : wide_) ++starts[((entry.tag >> shift) & 0xff) + 1];
            for (std::size_t digit = 1; digit < starts.size(); ++digit) starts[digit] += starts[digit - 1];
            for (const Wide& entry : wide_) spare_[starts[(entry.tag >> shift) & 0xff]++] = entry;
            wide_.swap(spare_);
        }
        spare_ = {};
    }

    KeyIndex narrow_;
    std::vector<Wide> wide_;
    std::vector<Wide> spare_;
};

class Reader {
public:
    explicit Reader(std::string_view text) {
        // Sized once: a wide document's line tables would otherwise be copied as they double.
        raw_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                raw_.push_back(text.substr(start));
                break;
            }
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            raw_.push_back(line);
            start = end + 1;
        }
    }

    Result read() {
        if (auto scanned = scan(); !scanned) return std::unexpected(scanned.error());
        if (lines_.empty()) return refuse(1, "an empty document has no value");
        Result root = block(lines_.front().indent, 0);
        if (!root) return root;
        if (at_ < lines_.size())
            return refuse(lines_[at_].number,
                          fmt::format("unexpected content at indent {} after the document's root block", lines_[at_].indent));
        return root;
    }

private:
    // Pre-pass: the lines that take part in the structure. Block-scalar bodies are skipped here
    // and read raw later.
    std::expected<void, TemplateError> scan() {
        bool in_body = false;
        std::size_t body_indent = 0;
        lines_.reserve(raw_.size());
        for (std::size_t index = 0; index < raw_.size(); ++index) {
            const std::string_view line = raw_[index];
            const auto number = static_cast<std::uint32_t>(index + 1);
            if (in_body) {
                std::size_t run = 0;
                while (run < line.size() && (line[run] == ' ' || line[run] == '\t')) ++run;
                if (run == line.size() || run > body_indent) continue;
                in_body = false;
            }
            const std::size_t indent = leading_spaces(line);
            if (indent < line.size() && line[indent] == '\t')
                return refuse(number, "tabs are outside the subset — indent with spaces");
            std::string_view content = line.substr(indent);
            if (content.empty() || content.front() == '#') continue;
            if (content.starts_with("---")) return refuse(number, "multi-document markers ('---') are outside the subset");
            if (content.starts_with("%")) return refuse(number, "directives ('%') are outside the subset");
            content = trim(strip_comment(content));
            if (content.empty()) continue;
            if (const auto split = split_key(content);
                split && !split->value.empty() && (split->value.front() == '|' || split->value.front() == '>')) {
                in_body = true;
                body_indent = indent;
            }
            lines_.push_back(Line{content, static_cast<std::uint32_t>(indent), number});
        }
        return {};
    }

    Result block(std::size_t indent, int depth) {
        if (depth >= kMaxYamlDepth)
            return refuse(lines_[at_].number, fmt::format("nesting deeper than {} levels is outside the subset", kMaxYamlDepth));
        if (lines_[at_].is_item()) return sequence(indent, depth);
        return mapping(indent, depth);
    }

    // One "key: value" line of a mapping at `indent`; appends to `entries`, whose keys `keys`
    // holds for the duplicate check (the key is entered before its value is read).
    std::expected<void, TemplateError> entry(const Line& line, std::string_view content, std::size_t indent,
                                             YamlValue::Mapping& entries, MappingKeys& keys, int depth) {
        const auto split = split_key(content);
        if (!split) return refuse(line.number, "expected 'key: value' — a bare scalar cannot sit in a mapping block");
        if (split->key.empty()) return refuse(line.number, "an empty key");
        auto key = unquote(split->key, line.number);
        if (!key) return std::unexpected(key.error());
        entries.push_back(YamlEntry{std::move(*key), {}});
        if (!keys.add(entries, line.number)) return repeated(entries.back().key, line.number);
        Result value = after_key(indent, line.number, split->value, depth);
        if (!value) return std::unexpected(value.error());
        entries.back().value = std::move(*value);
        return {};
    }

    // A mapping's end, or a fault met while reading it: a repeated key read before the fault is
    // what the reader reports, as it would have had it checked each key as read.
    static std::unexpected<TemplateError> fault_in(MappingKeys& keys, const YamlValue::Mapping& entries,
                                                   std::unexpected<TemplateError> fault) {
        if (auto repeat = keys.first_repeat(entries)) return std::move(*repeat);
        return fault;
    }

    Result mapping(std::size_t indent, int depth) {
        YamlValue::Mapping entries;
        MappingKeys keys;
        const std::uint32_t first_line = lines_[at_].number;
        while (at_ < lines_.size()) {
            const Line line = lines_[at_];
            if (line.indent < indent) break;
            if (line.indent > indent)
                return fault_in(keys, entries,
                                refuse(line.number, fmt::format("unexpected indent {} (this mapping sits at {})", line.indent, indent)));
            if (line.is_item())
                return fault_in(keys, entries, refuse(line.number, "a sequence item inside a mapping block — outside the subset"));
            ++at_;
            if (auto added = entry(line, line.content, indent, entries, keys, depth); !added)
                return fault_in(keys, entries, std::unexpected(std::move(added.error())));
        }
        if (auto repeat = keys.first_repeat(entries)) return std::move(*repeat);
        return YamlValue{std::move(entries), first_line};
    }

    Result sequence(std::size_t indent, int depth) {
        YamlValue::Sequence items;
        const std::uint32_t first_line = lines_[at_].number;
        while (at_ < lines_.size()) {
            const Line line = lines_[at_];
            if (line.indent < indent) break;
            if (line.indent > indent)
                return refuse(line.number, fmt::format("unexpected indent {} (this sequence sits at {})", line.indent, indent));
            if (!line.is_item()) break;
            ++at_;
            std::string_view text = line.content.substr(1);
            std::size_t skipped = 0;
            while (!text.empty() && is_space(text.front())) {
                text.remove_prefix(1);
                ++skipped;
            }
            if (text.empty()) {
                if (at_ == lines_.size() || lines_[at_].indent <= indent)
                    return refuse(line.number, "a bare '-' with no nested value");
                Result item = block(lines_[at_].indent, depth + 1);
                if (!item) return item;
                items.push_back(std::move(*item));
            } else if (split_key(text)) {
                // A mapping written after the dash; its keys line up with the first one.
                const std::size_t inner = indent + 1 + skipped;
                YamlValue::Mapping entries;
                MappingKeys keys;
                if (auto added = entry(line, text, inner, entries, keys, depth + 1); !added) return std::unexpected(added.error());
                while (at_ < lines_.size() && lines_[at_].indent == inner && !lines_[at_].is_item()) {
                    const Line next = lines_[at_++];
                    if (auto added = entry(next, next.content, inner, entries, keys, depth + 1); !added)
                        return fault_in(keys, entries, std::unexpected(std::move(added.error())));
                }
                if (auto repeat = keys.first_repeat(entries)) return std::move(*repeat);
                items.push_back(YamlValue{std::move(entries), line.number});
            } else {
                Result item = inline_scalar(text, line.number);
                if (!item) return item;
                items.push_back(std::move(*item));
            }
        }
        return YamlValue{std::move(items), first_line};
    }

    Result inline_scalar(std::string_view text, std::uint32_t line) {
        text = trim(text);
        switch (text.front()) {
            case '!': return refuse(line, "tags ('!') are outside the subset");
            case '&':
            case '*': return refuse(line, "anchors and aliases ('&' / '*') are outside the subset");
            case '{':
            case '[': return refuse(line, "flow collections ('{…}' / '[…]') are outside the subset — use block form");
            default: break;
        }
        auto value = unquote(text, line);
        if (!value) return std::unexpected(value.error());
        return scalar_at(std::move(*value), line);
    }

    Result after_key(std::size_t key_indent, std::uint32_t key_line, std::string_view value, int depth) {
        if (value == "|" || value == ">") return block_scalar(key_indent, key_line, value == "|");
        if (value.starts_with("|") || value.starts_with(">"))
            return refuse(key_line,
                          "block-scalar indicators ('|-', '|+', '>2', …) are outside the subset — bare '|' and '>' only");
        if (!value.empty()) return inline_scalar(value, key_line);
        if (at_ < lines_.size() && lines_[at_].indent > key_indent) return block(lines_[at_].indent, depth + 1);
        if (at_ < lines_.size() && lines_[at_].indent == key_indent && lines_[at_].is_item())
            return block(key_indent, depth + 1);  // the compact form: a sequence at the key's own indent
        return scalar_at(std::string{}, key_line);
    }

    Result block_scalar(std::size_t key_indent, std::uint32_t key_line, bool literal) {
        while (at_ < lines_.size() && lines_[at_].indent > key_indent) ++at_;
        const std::size_t end = at_ < lines_.size() ? lines_[at_].number - 1 : raw_.size();  // raw index, exclusive
        std::size_t first = key_line;  // raw index of the line after the key
        std::size_t last = end;
        while (last > first && blank(raw_[last - 1])) --last;

        std::size_t body_indent = 0;
        bool found = false;
        for (std::size_t index = first; index < last && !found; ++index)
            if (!blank(raw_[index])) {
                body_indent = leading_spaces(raw_[index]);
                found = true;
            }
        if (!found) return scalar_at(std::string{}, key_line);
        if (body_indent <= key_indent) return refuse(key_line, "a block scalar's body must sit deeper than its key");

        std::vector<std::string_view> cut;
        for (std::size_t index = first; index < last; ++index) {
            const std::string_view line = raw_[index];
            if (!blank(line) && leading_spaces(line) < body_indent)
                return refuse(static_cast<std::uint32_t>(index + 1),
                              fmt::format("a block-scalar body line shallower than the block's indent ({})", body_indent));
            cut.push_back(line.size() > body_indent ? line.substr(body_indent) : std::string_view{});
        }

        std::string text;
        if (literal) {
            for (const std::string_view line : cut) {
                text.append(line);
                text.push_back('\n');
            }
        } else {
            bool started = false, gap = false;
            for (const std::string_view line : cut) {
                if (blank(line)) {
                    gap = started;
                    continue;
                }
                if (started) text.push_back(gap ? '\n' : ' ');
                text.append(line);
                started = true;
                gap = false;
            }
            if (!text.empty()) text.push_back('\n');
        }
        return scalar_at(std::move(text), key_line);
    }

    std::vector<std::string_view> raw_;
    std::vector<Line> lines_;
    std::size_t at_ = 0;
};

}  // namespace

std::string TemplateError::display() const { return fmt::format("line {}: {}", line, message); }

const YamlValue* YamlValue::find(std::string_view key) const {
    const Mapping* entries = mapping();
    if (entries == nullptr) return nullptr;
    for (const YamlEntry& entry : *entries)
        if (entry.key == key) return &entry.value;
    return nullptr;
}

std::expected<YamlValue, TemplateError> parse_yaml(std::string_view text) { return Reader(text).read(); }

}  // namespace velmar::treechart
