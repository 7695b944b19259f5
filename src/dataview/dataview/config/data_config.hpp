#pragma once
// The model behind the configure dialog's data tab: a data type's properties as editor rows with
// the values the view holds, their order on the tab, and the check of typed numbers.
//
//   const PropertyLayout rows = property_layout(properties, spec.data_spec.properties, primary_types());
//   if (!property_text_valid(TextKind::kInteger, typed)) mark_invalid(row);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dataview/dataview/spec/data_spec.hpp"

namespace velmar::dataview {

enum class TextKind : std::uint8_t { kPlain = 0, kInteger = 1, kDecimal = 2 };

// How one property is edited, chosen by its type word; a current value of another form than
// the editor expects counts as none.
struct PropertyEditor {
    struct Toggle {
        bool on = false;
        friend bool operator==(const Toggle&, const Toggle&) = default;
    };
    struct Choice {
        std::vector<std::string> options;
        std::optional<std::string> selected;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    struct Text {
        TextKind kind = TextKind::kPlain;
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct List {
        std::vector<std::string> selected;
        std::vector<std::string> options;
        friend bool operator==(const List&, const List&) = default;
    };
    struct Date {
        std::string date;
        friend bool operator==(const Date&, const Date&) = default;
    };
    struct DateRange {
        std::string from;
        std::string to;
        friend bool operator==(const DateRange&, const DateRange&) = default;
    };
    struct Unsupported {
        std::string type;
        friend bool operator==(const Unsupported&, const Unsupported&) = default;
    };
    std::variant<Toggle, Choice, Text, List, Date, DateRange, Unsupported> form;
    friend bool operator==(const PropertyEditor&, const PropertyEditor&) = default;
};

struct PropertyRow {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    PropertyEditor editor;

    static PropertyRow build(const PropertySpec& property, const PropertyMap& current);
    friend bool operator==(const PropertyRow&, const PropertyRow&) = default;
};

// Properties pinned to the top of the tab, by id or by type word.
struct PinRule {
    enum class Kind : std::uint8_t { kId = 0, kType = 1 };
    Kind kind = Kind::kType;
    std::string text;
};

struct PropertyLayout {
    std::vector<PropertyRow> pinned;
    // Date ranges, dates, then the scalar rows by name, then the unsupported ones.
    std::vector<PropertyRow> main;
    std::vector<PropertyRow> lists;  // by name
};

// Catalogue order in, rows placed by the pin rules first.
PropertyLayout property_layout(const std::vector<PropertySpec>& properties, const PropertyMap& current,
                               const std::vector<PinRule>& pins);
// The fund list goes first.
std::vector<PinRule> primary_types();

// Whether typed text suits the text kind: integers within 64 bits with an optional sign, decimals
// that read as a double; the empty text always passes.
bool property_text_valid(TextKind kind, std::string_view text);

// Orders names as people read them: by the lower-cased texts, then bytes.
bool lowercase_less(std::string_view a, std::string_view b);

}  // namespace velmar::dataview
