/*
 * Checks how data properties become editable rows: the type word and the current value choose an
 * editor, the layout splits rows into pinned, main and list groups, and typed text is validated by
 * kind. The last test covers storing a value back into a data spec. Most of the cases sit in
 * tables, so a new rule can usually be covered by adding a line.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "dataview/dataview/config/data_config.hpp"

namespace velmar::dataview {
namespace {

// The id fills the second member as well, so the layout test cannot tell which of the two the rows
// are sorted by.
PropertySpec property_of(const char* id, const char* type, std::vector<std::string> values = {}) {
    return PropertySpec{id, id, type, std::move(values), std::nullopt};
}

// Some values deliberately do not fit a boolean, such as "yes" and a list, to pin down what a
// toggle falls back to.
PropertyMap current_values() {
    PropertyMap current;
    current.emplace("flag", PropertyValue(PropertyValue::Vanilla{"TRUE"}));
    current.emplace("yes", PropertyValue(PropertyValue::Vanilla{"yes"}));
    current.emplace("listed", PropertyValue(PropertyValue::List{{"a"}}));
    current.emplace("level", PropertyValue(PropertyValue::Vanilla{"3"}));
    current.emplace("asof", PropertyValue(PropertyValue::Date{"2026-09-13"}));
    current.emplace("funds", PropertyValue(PropertyValue::List{{"F1", "F2"}}));
    return current;
}

TEST(PropertyRows, EditorByTypeWordAndValueForm) {
    using E = PropertyEditor;
    const PropertyMap current = current_values();
    // A toggle is on for "TRUE" and off for "yes" or a list. Allowed values turn an int into a
    // choice; without them it is a text box. An id with no current value gives empty text or no
    // selection. Type words are matched by exact case: "date" gets a date editor, "Date" is
    // unsupported.
    const std::tuple<PropertySpec, E> kCases[] = {
        {property_of("flag", "boolean"), E{E::Toggle{true}}},
        {property_of("yes", "boolean"), E{E::Toggle{false}}},
        {property_of("listed", "boolean"), E{E::Toggle{false}}},
        {property_of("level", "int", {"1", "3"}), E{E::Choice{{"1", "3"}, "3"}}},
        {property_of("level", "int"), E{E::Text{TextKind::kInteger, "3"}}},
        {property_of("missing", "double"), E{E::Text{TextKind::kDecimal, ""}}},
        {property_of("missing", "enum"), E{E::Choice{{}, std::nullopt}}},
        {property_of("funds", "list/fund_id", {"F1", "F2", "F3"}), E{E::List{{"F1", "F2"}, {"F1", "F2", "F3"}}}},
        {property_of("level", "list/x"), E{E::List{{}, {}}}},  // a plain value is no list
        {property_of("asof", "date"), E{E::Date{"2026-09-13"}}},
        {property_of("asof", "date_range"), E{E::DateRange{}}},
        {property_of("y", "year"), E{E::Unsupported{"year"}}},
        {property_of("d", "Date"), E{E::Unsupported{"Date"}}},
        {property_of("e", ""), E{E::Unsupported{""}}},
    };
    for (const auto& [property, editor] : kCases) {
        // Names the type as well as the id, because ids such as "level" and "asof" appear in
        // several cases.
        SCOPED_TRACE(property.id + " as " + property.type);
        EXPECT_EQ(PropertyRow::build(property, current).editor, editor);
    }
}

TEST(PropertyRows, LayoutPinsThenGroupsAndSorts) {
    const std::vector<PropertySpec> catalogue{
        property_of("beta", "string"),   property_of("regions", "list/region"), property_of("funds", "list/fund_id"),
        property_of("odd", "year"),      property_of("Alpha", "boolean"),       property_of("asof", "date"),
        property_of("span", "date_range"), property_of("books", "list/book"),
    };
    const PropertyLayout layout = property_layout(catalogue, {}, primary_types());
    const auto ids = [](const std::vector<PropertyRow>& rows) {
        std::string out;
        for (const PropertyRow& row : rows) out += row.id + " ";
        return out;
    };
    EXPECT_EQ(ids(layout.pinned), "funds ");
    // The date range and the date come first, against both catalogue and alphabetical order. An
    // unsupported type still keeps its row.
    EXPECT_EQ(ids(layout.main), "span asof Alpha beta odd ");
    EXPECT_EQ(ids(layout.lists), "books regions ");

    // The rules passed in replace the primary types: funds drops back among the lists, and "odd"
    // is pinned by its id whatever its type.
    const PropertyLayout by_id = property_layout(catalogue, {}, {PinRule{PinRule::Kind::kId, "odd"}});
    EXPECT_EQ(ids(by_id.pinned), "odd ");
    EXPECT_EQ(ids(by_id.lists), "books funds regions ");
}

TEST(PropertyRows, TypedNumbersCheck) {
    // Empty text is valid for numbers, but a lone sign is not. A single leading plus is accepted,
    // a second sign after it is not. Integers must fit 64 bits signed, so 9223372036854775807
    // passes and one more fails, while the negative side reaches one further.
    const std::tuple<TextKind, const char*, bool> kCases[] = {
        {TextKind::kInteger, "", true},
        {TextKind::kInteger, "+", false},
        {TextKind::kInteger, "-", false},
        {TextKind::kInteger, "-12", true},
        {TextKind::kInteger, "+7", true},
        {TextKind::kInteger, "+-7", false},
        {TextKind::kInteger, "1.5", false},
        {TextKind::kInteger, " 1", false},
        {TextKind::kInteger, "9223372036854775807", true},
        {TextKind::kInteger, "9223372036854775808", false},
        {TextKind::kInteger, "-9223372036854775808", true},
        {TextKind::kDecimal, "", true},
        {TextKind::kDecimal, "1.5", true},
        {TextKind::kDecimal, "-1e3", true},
        {TextKind::kDecimal, "+.5", true},
        {TextKind::kDecimal, "1.5x", false},
        {TextKind::kDecimal, "+-1", false},
        {TextKind::kPlain, "anything at all", true},
    };
    for (const auto& [kind, text, valid] : kCases) {
        EXPECT_EQ(property_text_valid(kind, text), valid) << text;
    }
}

TEST(PropertyRows, StoringAValue) {
    DataSpec data;
    data.properties.emplace("book", PropertyValue(PropertyValue::Vanilla{"B1"}));
    const DataSpec replaced = data.with_property("book", PropertyValue(PropertyValue::Vanilla{"B2"}));
    EXPECT_EQ(replaced.properties.at("book"), PropertyValue(PropertyValue::Vanilla{"B2"}));
    EXPECT_TRUE(data.with_property("book", std::nullopt).properties.empty());
    // Read after both calls above, to show that neither storing nor removing touched the original.
    EXPECT_EQ(data.properties.at("book"), PropertyValue(PropertyValue::Vanilla{"B1"}));
}

}  // namespace
}  // namespace velmar::dataview
