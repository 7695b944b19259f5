#include <array>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "base/json/document.hpp"
#include "base/key_index.hpp"
#include "base/json/reader.hpp"
#include "base/json/reader_steps.hpp"
#include "base/json/text_helpers.hpp"

namespace velmar::json {

namespace {

// Scratch lists for open containers, one per depth. They live as long as the thread, so that
// reading many small values (the trees inside records) allocates nothing but the values. A
// thread builds one tree at a time: building calls out to nothing that could start another.
struct TreeScratch {
    std::array<detail::NodeList<Member>, kMaxDepth + 1> members;
    std::array<detail::NodeList<Value>, kMaxDepth + 1> elements;
    std::string text;  // a string value with escapes, resolved
};

TreeScratch& tree_scratch() {
    thread_local TreeScratch scratch;
    return scratch;
}

// A huge container's list is let go once it is read rather than held by the thread.
constexpr std::size_t kKeptScratch = 4096;

template <class T>
void release_scratch(detail::NodeList<T>& scratch) {
    scratch.clear();
    if (scratch.capacity() > kKeptScratch) scratch = detail::NodeList<T>();
}

}  // namespace

// Builds trees straight from the text. Recursion is bounded by the nesting limit.
class TreeBuilder {
public:
    explicit TreeBuilder(Reader& in) : in_(in) {}

    Result<void> value(Value& out) {
        const char c = in_.peek();
        if (in_.pos_ >= in_.text_.size()) {
            return std::unexpected(in_.error_at(in_.text_.size(), "EOF while parsing a value"));
        }
        switch (c) {
            case '"': {
                std::string& text = scratch_.text;
                text.clear();
                if (auto ok = in_.read_string_into(text); !ok) return ok;
                out.set_text(Value::Tag::kStringInline, Value::Tag::kString, text);
                return {};
            }
            case '{': return object(out);
            case '[': return array(out);
            case 'n':
                return in_.read_literal("ull");  // `out` is null already
            case 't':
                if (auto ok = in_.read_literal("rue"); !ok) return ok;
                out = Value(true);
                return {};
            case 'f':
                if (auto ok = in_.read_literal("alse"); !ok) return ok;
                out = Value(false);
                return {};
            default:
                if (c == '-' || is_digit(c)) return number(out);
                return std::unexpected(in_.error("expected value"));
        }
    }

private:
    Result<void> number(Value& out) {
        // Whole numbers of up to 18 digits are read in one pass; anything else goes through the
        // Reader's number grammar.
        ShortInteger integer;
        if (short_integer(in_.text_, in_.pos_, integer) && integer_ends(in_.text_, integer.end)) {
            in_.pos_ = integer.end;
            out = Value(static_cast<std::int64_t>(integer.negative ? 0 - integer.magnitude : integer.magnitude));
            return {};
        }
        auto token = in_.read_number();
        if (!token) return std::unexpected(std::move(token.error()));
        const std::string_view text = token->text;
        IntegerWord word;
        if (token->integer && integer_word(text, token->negative, word)) {
            if (word.is_unsigned) {
                out = Value(word.bits);
            } else {
                out = Value(static_cast<std::int64_t>(word.bits));
            }
            return {};
        }
        out.set_text(Value::Tag::kNumberInline, Value::Tag::kNumber, text);
        return {};
    }

    // Containers are filled on a scratch list per depth and moved into an allocation of their
    // exact size when they close: one allocation a container, none of it left unused. A child
    // is parsed straight into its scratch slot, which stays put while the child is read
    // because only the next sibling grows the list.
    Result<void> array(Value& out) {
        if (auto ok = in_.push_depth(); !ok) return ok;
        ++in_.pos_;
        const int depth = in_.depth_;
        detail::NodeList<Value>& scratch = scratch_.elements[depth];
        scratch.clear();
        for (bool first = true;; first = false) {
            auto more = in_.array_next(first);
            if (!more) return std::unexpected(std::move(more.error()));
            if (!*more) break;
            if (auto ok = value(scratch.emplace_back()); !ok) return ok;
        }
        new (&out.array_) Array();
        static_cast<detail::NodeList<Value>&>(out.array_) = detail::NodeList<Value>::take_exact(scratch);
        out.words_[1] = Value::tagged(Value::Tag::kArray);
        release_scratch(scratch);
        return {};
    }

    Result<void> object(Value& out) {
        if (auto ok = in_.push_depth(); !ok) return ok;
        ++in_.pos_;
        const int depth = in_.depth_;
        detail::NodeList<Member>& members = scratch_.members[depth];
        members.clear();
        // Large objects index their keys so a repeated key is found without a quadratic scan.
        constexpr std::size_t kIndexFrom = 24;
        std::unique_ptr<KeyIndex> index;
        const auto key_at = [&](std::size_t member) { return members[member].key.view(); };
        std::uint64_t seen_bits = 0;
        for (bool first = true;; first = false) {
            std::string_view name;
            bool in_source = true;
            auto more = in_.object_next(first, name, in_source);
            if (!more) return std::unexpected(std::move(more.error()));
            if (!*more) break;
            const std::size_t count = members.size();
            std::size_t found = count;
            const std::uint64_t bit = key_bit(name);
            if (index) {
                found = index->find_or_add(name, count, key_at);
            } else if (seen_bits & bit) {
                for (std::size_t i = 0; i < count; ++i) {
                    if (members[i].key == name) {
                        found = i;
                        break;
                    }
                }
            }
            seen_bits |= bit;
            if (found != count) {
                // A repeated key keeps its place and takes the new value.
                Value& slot = members[found].value;
                slot = Value();
                if (auto ok = value(slot); !ok) return ok;
                continue;
            }
            if (!index && count + 1 == kIndexFrom) {
                index = std::make_unique<KeyIndex>();
                for (std::size_t i = 0; i < count; ++i) index->find_or_add(members[i].key.view(), i, key_at);
                index->find_or_add(name, count, key_at);
            }
            Member& member = members.emplace_back();
            detail::make_text(member.key.words_, Key::kInline, Key::kHeap, name);
            if (auto ok = value(member.value); !ok) return ok;
        }
        new (&out.object_) Object();
        out.object_.members_ = detail::NodeList<Member>::take_exact(members);
        out.words_[1] = Value::tagged(Value::Tag::kObject);
        release_scratch(members);
        return {};
    }

    Reader& in_;
    TreeScratch& scratch_ = tree_scratch();
};

Result<Value> Reader::value() {
    TreeBuilder builder(*this);
    Value out;
    if (auto ok = builder.value(out); !ok) return std::unexpected(std::move(ok.error()));
    return out;
}

// A whole text is read by the arena document's quick pass, which hands any fault to the exact
// reader as the builder here would meet it, and then copied into the tree: that costs less than
// building the tree token by token.
Result<Value> parse(std::string_view text) {
    auto doc = Document::parse(text);
    if (!doc) return std::unexpected(std::move(doc.error()));
    return doc->to_value();
}

}  // namespace velmar::json
