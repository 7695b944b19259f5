/*
 * Drives a ComponentRegistry the way its callers would: kinds are registered under type ids,
 * components are created from an id, an instance name and an optional saved config, and the
 * results are compared. Ids without an entry yield a placeholder component that carries the given
 * ids and halves along unchanged. The fixture gives each test its own registry and style, while
 * the font system is shared by the whole process. The last test joins both paths, reading a JSON
 * tab list, creating every tab through the registry and rebuilding the text from what the
 * components report.
 */
#include "ui/tabpane/registry.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "paint/ui_paint/text.hpp"
#include "platform/fonts.hpp"
#include "ui/tabpane/unknown_component.hpp"

namespace velmar::tabpane {
namespace {

// One font system with the embedded families for every test here.
platform::FontSystem& test_fonts() {
    static platform::FontSystem system;
    // The comma expression turns the install call into the initializer of a static, so the fonts
    // go in once, on the first call. The system is declared above it because it must exist by
    // then.
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

// A kind that remembers which factory built it.
class NamedComponent : public Component {
public:
    NamedComponent(std::string factory, std::string instance) : factory_(std::move(factory)), instance_(std::move(instance)) {}
    // The type id is fixed, whatever id the factory was registered under, so only the instance
    // name tells two of these apart in a description.
    std::optional<Description> describe() const override { return Description{"dataview.v1", instance_}; }
    // Returning itself is what lets a test cast back to this class; the placeholder for unknown
    // kinds answers null here.
    Component* as_any() override { return this; }
    const std::string& factory() const { return factory_; }

private:
    std::string factory_;
    std::string instance_;
};

// The name is captured by value because the factory is kept by the registry long after this call
// returns. The instance arrives as a view and is copied into a string for the same reason.
ComponentFactory named(std::string name) {
    return [name](FontSystem&, const TabStyle&, std::string_view instance, SavedHalf) {
        return std::make_unique<NamedComponent>(name, std::string(instance));
    };
}

// Copies the bytes into a shared string, so the half does not depend on the buffer behind the
// view.
SavedHalf half(std::string_view bytes) { return std::make_shared<const std::string>(bytes); }

bool reject_empty(std::string_view config) { return !config.empty(); }

class RegistryTest : public ::testing::Test {
protected:
    platform::FontSystem& text_ = test_fonts();
    TabStyle style_;
    ComponentRegistry kinds_;
};

TEST_F(RegistryTest, TheLastRegistrationOfATypeIdWins) {
    // The same type id is registered twice with another kind in between. Creation and the config
    // check must both come from the later entry, so the check given only to the second one
    // decides.
    kinds_.register_kind("dataview.v1", "Data view", named("first"));
    kinds_.register_kind("hub.v1", "Hub", named("hub"));
    kinds_.register_kind("dataview.v1", "Data view", named("second"), reject_empty);
    auto made = kinds_.create("dataview.v1", "dv-1", nullptr, style_, text_);
    // For a placeholder as_any() is null, the cast then gives null too, and the assertion stops
    // the test before the factory name is read.
    auto* concrete = dynamic_cast<NamedComponent*>(made->as_any());
    ASSERT_NE(concrete, nullptr);
    EXPECT_EQ(concrete->factory(), "second");
    EXPECT_EQ(made->describe(), (Description{"dataview.v1", "dv-1"}));

    EXPECT_FALSE(kinds_.accepts("dataview.v1", ""));  // the second entry's check
    EXPECT_TRUE(kinds_.accepts("dataview.v1", "{}"));
    EXPECT_TRUE(kinds_.accepts("hub.v1", ""));
    EXPECT_TRUE(kinds_.accepts("nobody.v1", ""));  // no entry: accepted
    // A repeated id adds an entry instead of replacing the earlier one: three registrations give
    // three entries in call order, with the hub at index 1.
    ASSERT_EQ(kinds_.entries().size(), 3u);
    EXPECT_EQ(kinds_.entries()[1].label, "Hub");
}

TEST_F(RegistryTest, AnUnknownKindKeepsItsIdsAndHalvesExactly) {
    kinds_.register_kind("dataview.v1", "Data view", named("dv"));
    // The uneven spaces and the number 2.50 would not survive parsing and writing again, so the
    // byte comparison below shows that the text is kept as it came.
    const std::string config_bytes = R"({"future":[1, 2.50, "x"], "k":  null})";
    const SavedHalf config = half(config_bytes);
    auto tab = kinds_.create("chart.v9", "inst-7", config, style_, text_);

    EXPECT_EQ(tab->describe(), (Description{"chart.v9", "inst-7"}));
    ASSERT_TRUE(tab->config_half());
    EXPECT_EQ(*tab->config_half(), config_bytes);
    EXPECT_EQ(tab->config_half(), tab->config_half());  // shared, not copied again
    EXPECT_FALSE(tab->personal_half());
    // The placeholder's signature counts restored personal halves: 0 after creation, then 1 and 2
    // after the two restores below. A change of the personal half can thus be noticed without
    // comparing its bytes.
    EXPECT_EQ(tab->signature(), 0u);
    EXPECT_EQ(tab->as_any(), nullptr);

    tab->restore_personal(half("P"));
    EXPECT_EQ(*tab->personal_half(), "P");
    EXPECT_EQ(tab->signature(), 1u);
    tab->restore_personal(half("Q"));
    EXPECT_EQ(*tab->personal_half(), "Q");
    EXPECT_EQ(tab->signature(), 2u);
    tab->adopt_foreign(half("other"), 3);  // ignored
    EXPECT_EQ(*tab->personal_half(), "Q");

    // A null config stays null; it is not turned into an empty string.
    auto bare = kinds_.create("chart.v9", "inst-8", nullptr, style_, text_);
    EXPECT_FALSE(bare->config_half());
    EXPECT_EQ(dynamic_cast<UnknownComponent&>(*bare).message().text(), "Unknown component: chart.v9");
}

TEST_F(RegistryTest, DefaultsOfAComponentThatProvidesNothing) {
    // The base class is created directly, so each answer below is the default a kind inherits when
    // it overrides nothing.
    Component plain;
    EXPECT_EQ(plain.cursor_at(Point{3, 4}), 2);
    EXPECT_TRUE(plain.is_animating());  // not tracked: always animating
    const HoverAnswer hover = plain.hover_move(Point{});
    EXPECT_FALSE(hover.handled);
    EXPECT_EQ(hover.value, 0u);
    EXPECT_FALSE(plain.describe());
    EXPECT_FALSE(plain.signature());
    EXPECT_FALSE(plain.press(Point{}, 1));
}

TEST_F(RegistryTest, ThePlaceholderPlacesItsMessageAndTakesTheProvidedColour) {
    // The style is filled in before create() because the message's colour and size are read right
    // after it, with no paint in between.
    style_.title_colour = {0x12, 0x34, 0x56};
    style_.title_font_size = 14.0f;
    style_.title_line_height = 18.0f;
    auto tab = kinds_.create("x.v2", "i", nullptr, style_, text_);
    auto& placeholder = dynamic_cast<UnknownComponent&>(*tab);
    // The three style bytes are packed below an opaque alpha byte: 12, 34 and 56 become FF123456.
    EXPECT_EQ(placeholder.message().colour, 0xFF123456u);
    EXPECT_EQ(placeholder.message().font_size(), 14.0f);

    struct Case {
        Rect rect;
        Rect clip;
    };
    // The message sits 16 inside the rectangle on each side: 100 + 16 = 116, 50 + 16 = 66 and 300
    // - 32 = 268. In the second case 20 - 32 is negative, so the width stops at 0.
    const Case cases[] = {
        {{100, 50, 300, 200}, {116, 66, 268, 20}},  // line height 18 < 20: at least 20 high
        {{0, 0, 20, 10}, {16, 16, 0, 20}},          // narrower than the margins: width 0
    };
    // The placeholder only pushes text: the painter stays empty.
    ui_paint::Painter painter;
    // Painting appends to the records, so each case starts with fresh ones; otherwise the count of
    // one label would fail in the second round.
    for (const Case& c : cases) {
        ui_paint::Records records;
        auto& labels = records.labels;
        tab->set_rect(c.rect);
        tab->paint(painter, records, c.rect, text_);
        ASSERT_EQ(labels.size(), 1u);
        // The record points at the component's own label rather than at a copy, so the component
        // has to outlive the records that mention it.
        EXPECT_EQ(labels[0].label, &placeholder.message());
        const ui_paint::Rect clip = labels[0].clip;
        EXPECT_EQ((Rect{clip.x, clip.y, clip.width, clip.height}), c.clip);
    }
    EXPECT_TRUE(painter.vertices.empty());

    // The provider's value is a whole colour with its own alpha: the 80 in front comes through and
    // is not forced to opaque. It also takes precedence over the title colour set above.
    kinds_.set_colour_provider([] { return 0x80FF0000u; });
    auto coloured = kinds_.create("x.v2", "j", nullptr, style_, text_);
    ui_paint::Records records;
    auto& labels = records.labels;
    coloured->paint(painter, records, Rect{}, text_);
    EXPECT_EQ(labels.at(0).label->colour, 0x80FF0000u);
}

TEST_F(RegistryTest, TheMessageMeasuresWithTheFontSystem) {
    auto tab = kinds_.create("x.v2", "i", nullptr, style_, text_);
    // message() gives read access only, and the test has to narrow the label and fit it by hand.
    ui_paint::Label& message = const_cast<ui_paint::Label&>(dynamic_cast<UnknownComponent&>(*tab).message());
    const float natural = message.natural_width(text_);
    EXPECT_GT(natural, 0.0f);
    EXPECT_FLOAT_EQ(natural, ui_paint::text_width("Unknown component: x.v2", style_.title_font_size,
                                                  style_.title_line_height, text_));
    tab->refit_labels(text_);
    // Half the natural width cannot hold the text. The new limit is set before fit(), which works
    // out the cut.
    message.max_width = natural / 2.0f;
    message.fit(text_);
    EXPECT_TRUE(message.is_cut()) << "narrow boxes elide the message";
}

// A dashboard's tab list written by a newer client: kinds this one does not know are opened and
// saved back without losing a byte.
struct TabDoc {
    std::string type_id;
    std::string instance_id;
    // Holds the config as JSON text instead of parsed values, so it can be handed on byte for
    // byte.
    json::RawJson config;
};
// The unnamed tag argument only selects this overload for TabDoc; the record pairs each key of the
// document with its member.
constexpr auto json_fields(json::Tag<TabDoc>) {
    return json::record("TabDoc", json::field("typeId", &TabDoc::type_id), json::field("instanceId", &TabDoc::instance_id),
                        json::field("config", &TabDoc::config));
}
struct TabsDoc {
    std::vector<TabDoc> tabs;
};
constexpr auto json_fields(json::Tag<TabsDoc>) { return json::record("TabsDoc", json::field("tabs", &TabsDoc::tabs)); }

TEST_F(RegistryTest, UnknownKindsSurviveADocumentRoundTrip) {
    kinds_.register_kind("hub.v1", "Hub", [](FontSystem&, const TabStyle&, std::string_view instance, SavedHalf config) {
        // A known kind that keeps its config as given, like the built-in ones do on load.
        class Kept : public Component {
        public:
            Kept(std::string instance, SavedHalf config) : instance_(std::move(instance)), config_(std::move(config)) {}
            std::optional<Description> describe() const override { return Description{"hub.v1", instance_}; }
            SavedHalf config_half() const override { return config_; }

        private:
            std::string instance_;
            SavedHalf config_;
        };
        return std::make_unique<Kept>(std::string(instance), std::move(config));
    });
    // Raw literals keep the backslash of the escaped letter in the text. Together with 1.50e2 and
    // the unescaped key it gives three spellings that a parser and writer could change.
    const std::string document =
        R"({"tabs":[{"typeId":"hub.v1","instanceId":"h1","config":{"room":"ops"}},)"
        R"({"typeId":"sankey.v3","instanceId":"s9","config":{"flows":[{"from":"a","to":"b","w":1.50e2}],"ü":"\u00fc"}}]})";
    auto read = json::read<TabsDoc>(document);
    ASSERT_TRUE(read.has_value());

    std::vector<std::unique_ptr<Component>> tabs;
    // Each tab goes through the registry alike: hub.v1 reaches the factory above, sankey.v3 has no
    // entry and becomes a placeholder.
    for (const TabDoc& doc : read->tabs)
        tabs.push_back(kinds_.create(doc.type_id, doc.instance_id, half(doc.config.text), style_, text_));

    // The document is put together by hand from what the components report. Ids are quoted by the
    // JSON writer, while configs are appended as they are, since quoting them would turn objects
    // into strings.
    std::string saved = R"({"tabs":[)";
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        const std::optional<Description> described = tabs[index]->describe();
        ASSERT_TRUE(described);
        if (index > 0) saved += ",";
        saved += R"({"typeId":)";
        json::write_string(described->type_id, saved);
        saved += R"(,"instanceId":)";
        json::write_string(described->instance_id, saved);
        // Both tabs were created with a config, so the half is not null here.
        saved += R"(,"config":)" + *tabs[index]->config_half() + "}";
    }
    saved += "]}";
    EXPECT_EQ(saved, document);
}

}  // namespace
}  // namespace velmar::tabpane
