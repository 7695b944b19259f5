/*
 * Hosts the Studio for the deck: fills in the services it is missing, builds it at the first
 * layout, and from then on paints it and passes pointer, wheel, key and tick calls to whichever
 * section is current. Input goes to the section's pane; what the pane answers with is applied to
 * that section's slot or the outbox straight after, and the section is marked dirty. `tick` pumps
 * the slots the host owns and advances motion, `needs_paint` compares dirty flags and seen
 * generations with the models, and `paint` brings the pane up to its model, draws it and clears
 * those flags. Calls that arrive before the first layout find nothing built and return at once.
 */
#include "app/velmar_client/studio/studio_host.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/slots/agent_section.hpp"
#include "app/velmar_client/slots/data_slot.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/wire_slot.hpp"
#include "base/clock.hpp"
#include "base/ease.hpp"
#include "base/log_line.hpp"
#include "base/utf8.hpp"
#include "platform/event_loop.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {

using ui_paint::Point;
using ui_paint::Rect;
using ui_paint::Rgba;

namespace {

// A clock set before 1970 gives a negative count, which would turn into a huge number in the
// unsigned cast; it reads as 0 instead.
std::uint64_t wall_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

void say_to_stderr(std::string_view line) { log::line("velmar_client::studio", line); }

// A painter sink for a pass in other coordinates (the canvas, the chart, the result grid): the
// same painter, moved to `origin`, clipped to `clip` (both in the parent's coordinates) and scaled.
std::optional<ui_paint::PainterSink> child_sink(ui_paint::PaintSink& parent, Point origin, const Rect& clip, float scale) {
    // Needs a real painter behind the sink. Any other kind of sink gives nullopt, and the callers
    // then leave out the canvas, chart or grid while the rest of the section still draws.
    auto* painter = dynamic_cast<ui_paint::PainterSink*>(&parent);
    if (painter == nullptr) return std::nullopt;
    const float s = painter->scale;
    // Parent coordinates become screen ones through the parent's own offset and scale: with offset
    // 100 and scale 2, a clip at x 10 and 30 wide becomes x 120 and 60 wide.
    const Rect screen_clip{painter->offset.x + clip.x * s, painter->offset.y + clip.y * s, clip.width * s, clip.height * s};
    // The origin is moved by the parent's scale only; the child's extra scale applies to what is
    // drawn from there. Intersecting with the parent's clip keeps the child from drawing where the
    // parent itself could not.
    std::optional<ui_paint::PainterSink> child(std::in_place, painter->painter, painter->records, painter->icons,
                                               Point{painter->offset.x + origin.x * s, painter->offset.y + origin.y * s},
                                               ui_paint::intersect(screen_clip, painter->clip));
    // Scales multiply, so a canvas at zoom 2 inside a sink at 1.5 draws at 3. The density is the
    // parent's, unchanged by the zoom.
    child->scale = s * scale;
    child->density = painter->density;
    child->glyph_delegate = painter->glyph_delegate;
    return child;
}

// Both colours carry their own alpha; `paint_tabs` skips a fill whose alpha is 0 and scales both
// alphas down for a disabled tab.
struct TabStyle {
    Rgba fill, text;
};
// Idle, hovered and pressed looks of a tab that is not the open section's.
std::array<TabStyle, 3> tab_styles(const ui_paint::Theme& theme) {
    const Rgba text = ui_paint::from_word(theme.text_word);
    const auto with = [](Rgba colour, float alpha) { return Rgba{colour.r, colour.g, colour.b, alpha}; };
    // A background of luminance under one half counts as dark: there the states differ by a white
    // veil and the text's alpha, while on a light one the text has fixed greys. The order of the
    // three entries is what `paint_tabs` indexes by: 0 idle, 1 hovered, 2 pressed.
    if (ui_paint::luminance(theme.background) < 0.5f) {
        return {{{Rgba{0, 0, 0, 0.0f}, with(text, 0.75f)},
                 {Rgba{255, 255, 255, 0.08f}, with(text, 0.75f)},
                 {Rgba{255, 255, 255, 0.12f}, with(text, 1.0f)}}};
    }
    return {{{Rgba{0, 0, 0, 0.0f}, Rgba{96, 100, 108, 1.0f}},
             {Rgba{0, 0, 51, 0.06f}, Rgba{96, 100, 108, 1.0f}},
             {Rgba{0, 0, 45, 0.09f}, Rgba{28, 32, 36, 1.0f}}}};
}

// The windowing library's key names are read once, by the tool windows' translator.
std::optional<sql_pane::Key> sql_key(const KeyEvent& key) {
    using sql_pane::Key;
    // Character keys have no named key and give nullopt here; the ones that matter to the Data
    // section are picked out earlier, in `sql_press`.
    if (!key.named) return std::nullopt;
    switch (*key.named) {
        case NamedKey::kEnter: return Key::kEnter;
        case NamedKey::kBackspace: return Key::kBackspace;
        case NamedKey::kDelete: return Key::kDelete;
        case NamedKey::kArrowLeft: return Key::kLeft;
        case NamedKey::kArrowRight: return Key::kRight;
        case NamedKey::kArrowUp: return Key::kUp;
        case NamedKey::kArrowDown: return Key::kDown;
        case NamedKey::kHome: return Key::kHome;
        case NamedKey::kEnd: return Key::kEnd;
        case NamedKey::kTab: return Key::kTab;
        case NamedKey::kEscape: return Key::kEscape;
        default: return std::nullopt;
    }
}

// The Data section's shortcuts: Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo, Ctrl+X cut,
// Shift+Tab outdent; Ctrl+Enter runs and Ctrl+Shift+Enter explains (the pane reads those two).
std::optional<sql_pane::KeyPress> sql_press(const KeyEvent& key, bool ctrl, bool shift) {
    using sql_pane::Key;
    // The order of these tests matters. Chords come first, and Shift+Tab must be tested before the
    // named keys, since `sql_key` would otherwise turn it into a plain kTab press and the outdent
    // would never be reached.
    if (ctrl && key.is_char('a')) return sql_pane::KeyPress{Key::kSelectAll, true, false};
    if (ctrl && key.is_char('c')) return sql_pane::KeyPress{Key::kCopy, true, false};
    if (ctrl && key.is_char('x')) return sql_pane::KeyPress{Key::kCut, true, false};
    if (ctrl && key.is_char('z')) return sql_pane::KeyPress{shift ? Key::kRedo : Key::kUndo, true, shift};
    if (ctrl && key.is_char('y')) return sql_pane::KeyPress{Key::kRedo, true, false};
    if (shift && key.is(NamedKey::kTab)) return sql_pane::KeyPress{Key::kOutdent, ctrl, true};
    // Named keys keep both modifiers, so the pane can tell Enter from Ctrl+Enter and an arrow from
    // a shifted arrow.
    if (auto named = sql_key(key)) return sql_pane::KeyPress{*named, ctrl, shift};
    return std::nullopt;
}

// Only the key's name counts here: the form keys carry no modifiers, so Ctrl or Shift held with a
// key makes no difference to the Wire pane.
std::optional<wire_pane::FormKey> wire_key(const KeyEvent& key) {
    using wire_pane::FormKey;
    if (!key.named) return std::nullopt;
    switch (*key.named) {
        case NamedKey::kEnter: return FormKey::kEnter;
        case NamedKey::kBackspace: return FormKey::kBackspace;
        case NamedKey::kDelete: return FormKey::kDelete;
        case NamedKey::kEscape: return FormKey::kEscape;
        case NamedKey::kArrowUp: return FormKey::kUp;
        case NamedKey::kArrowDown: return FormKey::kDown;
        case NamedKey::kTab: return FormKey::kTab;
        case NamedKey::kHome: return FormKey::kHome;
        case NamedKey::kEnd: return FormKey::kEnd;
        case NamedKey::kArrowLeft: return FormKey::kLeft;
        case NamedKey::kArrowRight: return FormKey::kRight;
        default: return std::nullopt;
    }
}

}  // namespace

StudioHost::StudioHost(LookSource look, StudioServices services)
    : look_(std::move(look)), services_(std::move(services)) {
    // The gaps are filled before `build` copies the services into the Studio. The outbox and link
    // queue are shared pointers, so the host and the Studio then work on the same two queues, and
    // later code here can use them without a null check.
    if (!services_.outbox) services_.outbox = std::make_shared<StudioOut>();
    if (!services_.links) services_.links = std::make_shared<StudioLinks>();
    if (!services_.now_ms) services_.now_ms = wall_ms;
    if (!services_.say) services_.say = say_to_stderr;
    // Without the App's slots (a Studio on its own) the Studio keeps mock ones; their preparations
    // run inline, so what it shows does not wait on a pool.
    if (!services_.agents) {
        own_agent_ = mock_agent_slot(nullptr);
        // The source captures a bare pointer into the slot this host owns, and a copy of it goes
        // to the Studio with the services. The owned slot has to stay alive and in place for as
        // long as either copy may be called.
        services_.agents = [slot = own_agent_.get()] { return slot; };
    }
    if (!services_.data) {
        own_data_ = data_slot_over_mock(system_clock_source(), nullptr);
        services_.data = [slot = own_data_.get()] { return slot; };
    }
    if (!services_.wire) {
        own_wire_ = mock_wire_slot(nullptr);
        services_.wire = [slot = own_wire_.get()] { return slot; };
    }
}

StudioHost::~StudioHost() = default;

// `studio_` has to be set before the tick, which does nothing on an unbuilt host. The tick runs
// with a zero time step, so it pumps the host's own slots and adopts finished work without moving
// any animation on.
void StudioHost::build(FontSystem& fonts) {
    studio_ = Studio::build(look_, services_, fonts);
    // The models answer at their first pump: the sections open with their lists.
    tick(0.0f);
}

// The Studio is built lazily, at the first layout, because that is when a font system and a size
// are at hand. Only that first call binds the shared text settings through `refresh`; later ones
// just lay out again.
bool StudioHost::layout(float width, float height, const HeaderMetrics& header, FontSystem& fonts) {
    if (!built()) {
        build(fonts);
        studio_->refresh(fonts);
    }
    // The size and header metrics are stored first, because the header's layout and `section_rect`
    // both read the stored values rather than taking arguments.
    studio_->place(width, height, header);
    studio_->layout(fonts);
    layout_section(fonts);
    mark();
    return true;
}

// Before the Studio is built the header takes no room.
float StudioHost::header_extent() const { return built() ? studio_->header_extent() : 0.0f; }

bool StudioHost::header_hit(Point at) const { return built() && studio_->header_hit(at); }

void StudioHost::switch_tab(StudioSection section) {
    // Choosing the section already open changes nothing, so a held pointer or a half-made double
    // click survives it.
    if (!built() || section == studio_->current()) return;
    // Without this, a press made before leaving Define could pair with one made just after coming
    // back and open a row menu.
    if (studio_->current() == StudioSection::kDefine) define_click_.reset();
    studio_->switch_tab(section);
    // The press belonged to the section being left. With the flag down, `release` ignores the
    // button coming up instead of sending it to a pane that never saw it go down.
    pointer_held_ = false;
}

// Only the current section is laid out. The others get their bounds when they are next painted,
// since `paint_section` sets them each time, so switching sections needs no layout call of its
// own.
void StudioHost::layout_section(FontSystem& fonts) {
    Studio& studio = *studio_;
    const Rect rect = studio.section_rect();
    switch (studio.current()) {
        case StudioSection::kDefine: studio.define().explorer().set_bounds(rect); break;
        case StudioSection::kWire: studio.wire().layout(studio.width(), studio.height(), studio.header(), fonts); break;
        case StudioSection::kRun: studio.run().pane.layout(rect); break;
        case StudioSection::kData: studio.data().pane.layout(rect); break;
    }
}

void StudioHost::act_on_links(FontSystem& fonts) {
    Studio& studio = *studio_;
    // Links are followed in the order they were queued, so when several wait at once the last one
    // that switches sections decides which section shows.
    for (StudioLink& link : services_.links->take()) {
        mark();
        if (const auto* define = std::get_if<studio_link::OpenInDefine>(&link)) {
            // The switch depends on the reveal: an asset Define does not know leaves the user in
            // the section they were in, with a line in the log.
            if (studio.define().reveal(define->asset_id)) {
                switch_tab(StudioSection::kDefine);
            } else {
                services_.say(fmt::format("[studio] Open in Define: asset {} names no node in the Define navigator (the "
                                          "world has not landed, or it is not listed) -- staying put",
                                          define->asset_id));
            }
        } else if (const auto* open = std::get_if<studio_link::OpenInWire>(&link)) {
            switch_tab(StudioSection::kWire);
            // The pane has to hold the slot's current list before a feed is looked up in it. Until
            // a paint the pane may still have an older list, or none if Wire was never shown, and
            // the selection would miss.
            sync_wire_pane(fonts);
            if (!studio.wire().pane.select_feed(dataview::FeedAddress::make(open->channel, open->topic), fonts)) {
                services_.say(fmt::format("[studio] Open in Wire: no listed schedule publishes on {} \xC2\xB7 {} (the list "
                                          "has not landed, or the feed is gone) -- the Wire section shows, nothing "
                                          "selected",
                                          open->channel, open->topic));
            }
            studio.wire().dirty = true;
        } else {
            // The remaining kind of link. `std::get` below throws if the variant holds anything
            // else, so a new link type needs a branch of its own above this one.
            switch_tab(StudioSection::kWire);
            sync_wire_pane(fonts);
            studio.wire().pane.open_form_with_view(std::get<studio_link::SeedSubscription>(link).offer, fonts);
            // Stays up until the Wire section is next painted, where it is taken down and the slot
            // is told the promotion was seen.
            studio.wire().promotion_pending = true;
            studio.wire().dirty = true;
        }
    }
}

// The directory pointer is borrowed from the App's users, with the revision to go with it. Callers
// ask again for each sync rather than keep the pair; without users it is null with revision 0.
std::pair<const principals::Directory*, std::uint64_t> StudioHost::wire_directory() const {
    const DemoUsers* people = services_.people ? services_.people() : nullptr;
    if (!people) return {nullptr, 0};
    return {&people->directory, people->revision};
}

// Brings the pane level with its slot ahead of the paint, for links that act on the pane's list in
// the same frame.
void StudioHost::sync_wire_pane(FontSystem& fonts) {
    Studio& studio = *studio_;
    const auto [directory, directory_gen] = wire_directory();
    studio.wire().pane.sync(studio.wire().model(), directory, directory_gen, fonts);
}

void StudioHost::paint(ui_paint::PaintSink& sink, const Rect& clip, float scale, FontSystem& fonts) {
    if (!built()) return;
    Studio& studio = *studio_;
    // The theme is derived before anything that reads it: the restyles, the frame, the tabs and
    // the section all use this paint's copy.
    studio.derive_theme();
    studio.refresh_define();
    studio.refresh_current(fonts);
    // Finished preparations and landed worlds are adopted before links are followed, so a link to
    // an asset that arrived in this very frame can already be revealed.
    assetsection_prepare(studio);
    act_on_links(fonts);
    // After the links and before the tabs, because `paint_tabs` draws each row at the rectangle
    // stored in its button.
    studio.layout_rows();
    studio.frame().paint(sink, studio.theme());
    paint_tabs(sink);
    paint_section(sink, clip, scale, fonts);
    // Last, so that marks set while painting, such as those of a followed link, do not by
    // themselves ask for another frame. Changes that do need one show through the sections' dirty
    // flags and generations.
    studio.clear_repaint();
}

void StudioHost::paint_tabs(ui_paint::PaintSink& sink) const {
    const Studio& studio = *studio_;
    const std::array<TabStyle, 3> styles = tab_styles(studio.theme());
    const ui_paint::ButtonLook selected =
        ui_paint::ButtonLook::for_style(studio.theme(), ui_paint::ButtonStyle::Segment, ui_paint::LookState::Down);
    const float radius = 6.0f;
    for (const StudioTab& tab : studio.tabs()) {
        const TabButton& button = tab.button;
        TabStyle style;
        // Tested before `enabled`, so the open section's tab has the selected look whatever its
        // other flags say.
        if (button.active) {
            style = {ui_paint::from_linear(selected.fill), ui_paint::from_word(selected.text)};
        } else {
            // Pressed shows only while the pointer is still over the tab. Dragging off returns it
            // to idle and dragging back shows it pressed again, which matches `release`: it
            // switches only if the pointer comes up inside. A disabled tab stays idle.
            const std::size_t state = !button.enabled ? 0 : button.pressed && button.hovered ? 2 : button.hovered ? 1 : 0;
            style = styles[state];
            if (!button.enabled) {
                // On a dark theme the idle text's alpha of 0.75 becomes 0.30 for a disabled tab;
                // the idle fill is clear already.
                style.fill.a *= 0.4f;
                style.text.a *= 0.4f;
            }
        }
        const Rect& r = button.rect;
        if (style.fill.a > 0.0f) sink.fill_rounded_rect_uniform(r, radius, style.fill);
        const Rect icon{r.x + 12.0f, r.y + (r.height - 16.0f) / 2.0f, 16.0f, 16.0f};
        sink.icon(button.icon, icon, r, style.text);
        const float line = 18.0f;
        sink.text(tab.label.buffer(), r.x + 36.0f, r.y + (r.height - line) / 2.0f, r, style.text);
    }
}

void StudioHost::paint_section(ui_paint::PaintSink& sink, const Rect& clip, float scale, FontSystem& fonts) {
    Studio& studio = *studio_;
    const Rect rect = studio.section_rect();
    // With no area there is no sync either: dirty flags and seen counts stay as they are, so the
    // changes are still waiting when the section gets room.
    if (ui_paint::is_empty(rect)) return;
    switch (studio.current()) {
        case StudioSection::kDefine: {
            explorer_view::Explorer& explorer = studio.define().explorer();
            explorer.set_bounds(rect);
            explorer.prepare_frame(fonts, studio.theme());
            // Preparing the frame can raise open requests, so they are drained before the explorer
            // is painted.
            assetsection_apply(studio);
            explorer.paint(sink, studio.theme());
            if (const auto preview = explorer.preview_markdown(); preview && studio.preview_doc()) {
                const Point at = studio.preview_doc()->set_source(preview->first, preview->second, fonts);
                studio.preview_doc()->body().paint(at.x, at.y, preview->second, sink);
                // The inspector veils the previews it draws while they fade; this one is ours.
                const explorer_view::AssetInspector& inspector = explorer.inspector();
                if (inspector.fade_phase() != explorer_view::FadePhase::kIdle) {
                    // The veil is the background at the opposite of the shown amount: at fade 0 it
                    // covers the preview fully, at one half it is half opaque, and at 1 it is
                    // clear. The clamp keeps a fade that runs past either end from giving an alpha
                    // outside 0 to 1.
                    const double shown = smoothstep(std::clamp(inspector.fade(), 0.0f, 1.0f));
                    const ui_paint::Linear& base = studio.theme().background;
                    sink.fill_rect(preview->second, explorer_view::linear_to_packed({base[0], base[1], base[2], 1.0 - shown}));
                }
            }
            // The canvas exists only for a finished graph; in any other state the explorer's own
            // paint is all there is.
            if (std::holds_alternative<explorer_view::GraphReady>(explorer.graph())) {
                const Rect area = explorer.canvas_rect();
                // The pan moves the canvas origin in section units and the zoom scales from there:
                // with the area at x 300, pan 20 and zoom 2, canvas point 10 lands at 300 + 20 +
                // 20 = 340. The floor of 0.01 keeps the child's scale above zero.
                const auto camera = explorer.canvas().camera();
                if (auto canvas = child_sink(sink, {area.x + camera.pan_x, area.y + camera.pan_y}, area,
                                             std::max(camera.zoom, 0.01f)))
                    explorer.paint_canvas(*canvas, studio.theme());
            }
            studio.define().take_repaint();
            break;
        }
        case StudioSection::kWire: {
            WireSection& wire = studio.wire();
            const auto [directory, directory_gen] = wire_directory();
            // `show_wire` hands back the change count it brought the pane to. `follow_slots` and
            // `needs_paint` compare the model's count with this one to tell whether the pane has
            // fallen behind.
            wire.seen_changes = show_wire(wire.slot(), wire.pane, directory, directory_gen, fonts);
            wire.pane.set_pixel_scale(scale);
            wire.layout(studio.width(), studio.height(), studio.header(), fonts);
            wiresection_apply_queued(wire, *wire.outbox);
            // The state above is brought up to date either way; a clip that misses the pane draws nothing.
            if (std::exchange(wire.promotion_pending, false)) wire.slot().note_promotion_seen();
            // The clip only saves the drawing. The flags below are cleared even when nothing was
            // drawn, as the pane is level with its model by then.
            if (!ui_paint::is_empty(ui_paint::intersect(rect, clip))) wire.pane.paint(sink, studio.theme(), fonts);
            wire.pane.clear_dirty();
            wire.dirty = false;
            break;
        }
        case StudioSection::kRun: {
            RunSection& run = studio.run();
            const agent::AgentWorkspace& workspace = run.workspace();
            run.pane.set_memory_palette(studio.theme().words);  // memory JSON is coloured in the look's words
            run.pane.sync(workspace, fonts);
            // Noted right after the sync, so it names the state the pane really holds; a later
            // change to the workspace then reads as a difference.
            run.seen_generation = workspace.counters().generation;
            run.pane.layout(rect);
            // Runs between layout and paint: it needs the pane's bounds, and the chart's clip and
            // scale are read only after it.
            run.pane.view(fonts, scale);
            run.pane.paint(sink, studio.theme());
            // The chart keeps the pane's origin and changes only clip and scale, so it is drawn as
            // a second pass over the painted pane.
            if (auto chart = child_sink(sink, {0.0f, 0.0f}, run.pane.chart_clip(), run.pane.chart_scale()))
                run.pane.paint_chart(*chart, studio.theme());
            run.dirty = false;
            break;
        }
        case StudioSection::kData: {
            DataSection& data = studio.data();
            const sql_workspace::SqlWorkspace& workspace = data.workspace();
            data.pane.sync(workspace);
            // Taken before the queued actions run. If it reads 7 and an action moves the model to
            // 8, `needs_paint` sees 8 against 7 and asks for the next frame, even though the dirty
            // flags are cleared below.
            data.seen_generation = workspace.generations().generation;
            data.pane.layout(rect);
            data.pane.build(studio.theme(), scale);
            // What the pane asked on its own this frame (a tab switch's requests) goes to the
            // model before the paint; what that changes shows in the next frame.
            const std::vector<sql_pane::SqlPaneAction> queued = data.pane.take_actions();
            for (const sql_pane::SqlPaneAction& action : queued) datasection_apply(data, *services_.outbox, action);
            data.pane.paint_body(sink, studio.theme());
            // Read after `build`, which works out this frame's view. The table is its own pass so
            // that its rows are cut at the table's edge and drawn from its top left corner.
            const Rect table = data.pane.table_rect();
            if (data.pane.table_shown() && !ui_paint::is_empty(table))
                if (auto grid = child_sink(sink, {table.x, table.y}, table, 1.0f)) data.pane.paint_table(*grid);
            // Spent pages are dropped on the pool's retirement thread when there is one; the
            // workspace's own are the slot's to drop.
            auto spent = data.pane.take_retired();
            // Without a pool the pages are freed right here, when `spent` goes out of scope.
            if (services_.pool && !spent.empty()) services_.pool->retire_payload(std::move(spent));
            data.pane.clear_dirty();
            data.dirty = false;  // what the queued actions changed moves the model's generation
            break;
        }
    }
}

// Only the current section's overlays are drawn, over whatever state the last paint left in the
// pane. The clip and scale go unused.
void StudioHost::paint_overlay(ui_paint::PaintSink& sink, const Rect&, float, FontSystem& fonts) {
    if (!built()) return;
    Studio& studio = *studio_;
    switch (studio.current()) {
        case StudioSection::kDefine: studio.define().explorer().paint_overlay(sink, studio.theme()); break;
        case StudioSection::kWire: studio.wire().pane.paint_overlays(sink, studio.theme(), fonts); break;
        // The agents' menu, the restart and delete prompts and the tooltip.
        case StudioSection::kRun: studio.run().pane.paint_overlays(sink, studio.theme(), fonts); break;
        case StudioSection::kData: studio.data().pane.paint_overlay(sink, studio.theme()); break;
    }
}

void StudioHost::paint_popups(ui_paint::PaintSink& sink, const Rect&, float, FontSystem& fonts) {
    if (!built()) return;
    Studio& studio = *studio_;
    // The Wire form's open list, over the form's own text.
    if (studio.current() == StudioSection::kWire) studio.wire().pane.paint_popups(sink, studio.theme(), fonts);
}

// Applies the actions in the order the pane gave them. The section is marked dirty even for an
// empty list, since the input that led here may have changed the pane without asking anything of
// the model.
void StudioHost::apply_run(std::vector<agents_pane::AgentsPaneAction> actions) {
    Studio& studio = *studio_;
    for (const auto& action : actions) runsection_apply(studio.run(), *services_.outbox, action);
    studio.run().dirty = true;
}

// The Data section's counterpart of `apply_run`, with the same rule: dirty even when the list is
// empty.
void StudioHost::apply_data(std::vector<sql_pane::SqlPaneAction> actions) {
    Studio& studio = *studio_;
    for (const auto& action : actions) datasection_apply(studio.data(), *services_.outbox, action);
    studio.data().dirty = true;
}

void StudioHost::press(Point at, FontSystem& fonts, std::uint32_t modifiers) {
    if (!built()) return;
    Studio& studio = *studio_;
    mark();
    if (at.y < studio.top()) {
        // Raised for a press anywhere in the header, on a tab or not, so that the moves and the
        // release that follow stay with the header and never reach a pane.
        header_pressed_ = true;
        // One pass both marks the tab under the pointer and clears the mark on the others, so at
        // most one tab is pressed as long as their rectangles do not overlap.
        for (StudioTab& tab : studio.tabs()) tab.button.pressed = tab.button.enabled && ui_paint::contains(tab.button.rect, at);
        return;
    }
    header_pressed_ = false;
    // Lets the matching `release` through to the section; a release that finds this down is
    // dropped.
    pointer_held_ = true;
    switch (studio.current()) {
        case StudioSection::kDefine: {
            explorer_view::Explorer& explorer = studio.define().explorer();
            // Read before the press is delivered, because the press itself may close the menu, and
            // the double click test needs to know how things stood before it.
            const bool menu_was_open = explorer.menu().open;
            explorer.pointer_down(at.x, at.y, fonts);
            assetsection_apply(studio);
            // The second press of a double click opens the row menu of the navigator row under
            // it (nothing elsewhere); the release that follows finds the menu open and chooses
            // nothing, since the menu saw no press. A press that closed a menu starts no pair.
            if (define_double_press(at, !menu_was_open)) {
                explorer.double_click(at.x, at.y);
                assetsection_apply(studio);
            }
            break;
        }
        case StudioSection::kWire:
            studio.wire().pane.press(at, fonts);
            // The count feeds `caret_owner`: raising it gives the caret a new identity, so a click
            // into a field starts its blink afresh.
            if (studio.wire().pane.takes_text()) ++studio.wire().input_count;
            wiresection_apply_queued(studio.wire(), *studio.wire().outbox);
            studio.wire().dirty = true;
            break;
        case StudioSection::kRun:
            if (auto action = studio.run().pane.pointer_press(at, fonts)) runsection_apply(studio.run(), *services_.outbox, *action);
            studio.run().dirty = true;
            break;
        case StudioSection::kData: {
            // Shift extends the result's selection, Ctrl adds a row to it or takes one out.
            const sql_pane::PressMods mods{(modifiers & platform::kModShift) != 0, (modifiers & platform::kModControl) != 0};
            if (auto action = studio.data().pane.pointer_press(at.x, at.y, services_.now_ms(), mods)) apply_data({std::move(*action)});
            // Does for the Data section's caret what `input_count` does for Wire's.
            if (studio.data().pane.holds_focus()) ++data_inputs_;
            studio.data().dirty = true;
            break;
        }
    }
}

bool StudioHost::define_double_press(Point at, bool counts) {
    // The service's milliseconds are wrapped as a steady time point to suit `Click` and
    // `is_double_click`. Only the gap between two presses matters, and both come from the same
    // source, so the differing epoch does no harm.
    const auto now = std::chrono::steady_clock::time_point(std::chrono::milliseconds(services_.now_ms()));
    if (counts && define_click_ && is_double_click(*define_click_, now, at.x, at.y)) {
        define_click_.reset();  // a third quick press starts a new pair
        return true;
    }
    // A press that completes no pair becomes the first of the next one. Three quick presses in one
    // spot therefore answer false, true, false. A press that does not count also wipes the one
    // remembered before it.
    define_click_.reset();
    if (counts) define_click_ = Click{now, at.x, at.y};
    return false;
}

void StudioHost::secondary_press(Point at, FontSystem& fonts) {
    if (!built()) return;
    Studio& studio = *studio_;
    // The header has no secondary action, and neither has Define here: its row menu opens by
    // double click. The other sections set their own dirty flag, which is enough for
    // `needs_paint`.
    if (at.y < studio.top()) return;
    if (studio.current() == StudioSection::kWire) {
        studio.wire().pane.secondary_press(at, fonts);
        wiresection_apply_queued(studio.wire(), *studio.wire().outbox);
        studio.wire().dirty = true;
    } else if (studio.current() == StudioSection::kRun) {
        // The menu opens on the agent under the pointer and selects it in the same gesture.
        if (auto action = studio.run().pane.secondary_press(at, fonts)) runsection_apply(studio.run(), *services_.outbox, *action);
        studio.run().dirty = true;
    } else if (studio.current() == StudioSection::kData) {
        studio.data().pane.context_click(at.x, at.y);
        studio.data().dirty = true;
    }
}

bool StudioHost::pointer_move(Point at, FontSystem& fonts) {
    if (!built()) return false;
    Studio& studio = *studio_;
    bool changed = false;
    for (StudioTab& tab : studio.tabs()) {
        if (!tab.button.enabled) continue;
        // The tabs are tested on every move, also when the pointer is down in the section, so a
        // tab loses its hover as soon as the pointer drops below the header.
        const bool over = at.y < studio.top() && ui_paint::contains(tab.button.rect, at);
        changed |= over != tab.button.hovered;
        tab.button.hovered = over;
    }
    // While a header press is held the section hears nothing, so dragging down from a tab does not
    // light up rows in the pane.
    if (header_pressed_) {
        mark(changed);
        return changed;
    }
    const bool tab_pressed = std::ranges::any_of(studio.tabs(), [](const StudioTab& tab) { return tab.button.pressed; });
    if (!tab_pressed) {
        // Over the header, Define and Data are given a point far outside so that nothing stays
        // hovered; Wire and Run have a call of their own for that and do not use it.
        const Point to = at.y >= studio.top() ? at : kPointerAway;
        switch (studio.current()) {
            case StudioSection::kDefine: {
                explorer_view::Explorer& explorer = studio.define().explorer();
                // The away point goes to `hover`, not to `pointer_move`, so only real positions
                // inside the section are reported as movement.
                changed |= at.y >= studio.top() ? explorer.pointer_move(to.x, to.y, fonts) : explorer.hover(to.x, to.y);
                break;
            }
            case StudioSection::kWire: {
                const bool moved = at.y >= studio.top() ? studio.wire().pane.hover(to) : studio.wire().pane.pointer_left();
                studio.wire().dirty |= moved;
                changed |= moved;
                break;
            }
            case StudioSection::kRun: {
                const bool moved = at.y >= studio.top() ? studio.run().pane.pointer_move(to, fonts) : studio.run().pane.clear_pointer_state();
                studio.run().dirty |= moved;
                changed |= moved;
                break;
            }
            case StudioSection::kData:
                studio.data().pane.pointer_move(to.x, to.y);
                // This pane's move has no answer that is used here, so its dirty flag stands in. A
                // pane that was already waiting for a repaint therefore counts as changed too.
                changed |= studio.data().pane.dirty();
                break;
        }
    }
    mark(changed);
    return changed;
}

void StudioHost::release(Point at, FontSystem& fonts) {
    if (!built()) return;
    Studio& studio = *studio_;
    if (header_pressed_) {
        // The target is worked out before the pressed marks are cleared, since it depends on them:
        // a click counts only when the button goes down and comes up on the same enabled tab.
        std::optional<std::size_t> target;
        for (std::size_t index = 0; index < studio.tabs().size(); ++index) {
            const TabButton& button = studio.tabs()[index].button;
            if (!target && button.pressed && button.enabled && ui_paint::contains(button.rect, at)) target = index;
        }
        for (StudioTab& tab : studio.tabs()) tab.button.pressed = false;
        header_pressed_ = false;
        mark();
        // Tabs stand in the order of the sections, so the index is the section's value: index 2 is
        // `kRun`. The bound keeps the cast within the enum.
        if (target && *target < kStudioSections.size()) switch_tab(static_cast<StudioSection>(*target));
        return;
    }
    // No press in the section is outstanding: it began elsewhere, was cancelled, or a section
    // switch dropped it.
    if (!pointer_held_) return;
    pointer_held_ = false;
    mark();
    switch (studio.current()) {
        case StudioSection::kDefine:
            studio.define().explorer().pointer_up(at.x, at.y);
            assetsection_apply(studio);
            break;
        case StudioSection::kWire:
            studio.wire().pane.release(at, fonts);
            wiresection_apply_queued(studio.wire(), *studio.wire().outbox);
            studio.wire().dirty = true;
            break;
        case StudioSection::kRun: apply_run(studio.run().pane.pointer_release(at, fonts)); break;
        case StudioSection::kData: apply_data(studio.data().pane.pointer_release(at.x, at.y)); break;
    }
}

// Ends a gesture without carrying it out: the tab marks go without a switch, and no pane sees a
// release. Define has its drag called off explicitly; the other panes are reached through `leave`,
// which clears their pointer state.
void StudioHost::cancel(FontSystem& fonts) {
    if (!built()) return;
    Studio& studio = *studio_;
    header_pressed_ = false;
    for (StudioTab& tab : studio.tabs()) tab.button.pressed = false;
    if (studio.current() == StudioSection::kDefine) studio.define().explorer().pointer_cancel();
    pointer_held_ = false;
    leave(fonts);
    mark();
}

// Takes the hover off the tabs and the current pane. It leaves presses alone, so a button held
// while the pointer goes outside can still be released properly; `cancel` is the call that drops
// them.
bool StudioHost::leave(FontSystem&) {
    if (!built()) return false;
    Studio& studio = *studio_;
    bool changed = false;
    for (StudioTab& tab : studio.tabs()) {
        if (!tab.button.enabled) continue;
        changed |= tab.button.hovered;
        tab.button.hovered = false;
    }
    switch (studio.current()) {
        case StudioSection::kDefine: changed |= studio.define().explorer().hover(kPointerAway.x, kPointerAway.y); break;
        case StudioSection::kWire: changed |= studio.wire().pane.pointer_left(); break;
        case StudioSection::kRun: changed |= studio.run().pane.clear_pointer_state(); break;
        case StudioSection::kData: changed |= studio.data().pane.clear_pointer_state(); break;
    }
    mark(changed);
    return changed;
}

bool StudioHost::wheel(Point at, float delta, std::uint32_t, FontSystem&) {
    if (!built()) return false;
    Studio& studio = *studio_;
    if (at.y < studio.top()) return false;
    // Define reports every wheel step as a change, as its scroll calls give no answer that is used
    // here; the other sections overwrite this with what their pane says.
    bool changed = true;
    switch (studio.current()) {
        case StudioSection::kDefine: {
            const auto preview = studio.define().explorer().preview_markdown();
            // The Markdown preview lies over the explorer's area and scrolls first when the
            // pointer is on it. It takes lines as they come, while the explorer takes a distance
            // of 40 per line with the sign turned: a delta of 3 becomes -120.
            if (studio.preview_doc() && preview && ui_paint::contains(preview->second, at)) studio.preview_doc()->scroll_lines(delta);
            else studio.define().explorer().scroll(at.x, at.y, -40.0f * delta);
            studio.define().mark_repaint();
            break;
        }
        case StudioSection::kWire: changed = studio.wire().pane.scroll(at, delta); studio.wire().dirty |= changed; break;
        case StudioSection::kRun: changed = studio.run().pane.scroll(at, delta); studio.run().dirty |= changed; break;
        case StudioSection::kData: changed = studio.data().pane.scroll(at.x, at.y, delta); studio.data().dirty |= changed; break;
    }
    mark(changed);
    return changed;
}

bool StudioHost::key(const platform::Event& event, FontSystem& fonts) {
    if (!built()) return false;
    const bool taken = section_key(event, fonts);
    // Only a key that was used asks for a repaint; one that is refused goes back to the caller
    // untouched.
    mark(taken);
    return taken;
}

bool StudioHost::section_key(const platform::Event& event, FontSystem& fonts) {
    if (!built()) return false;
    Studio& studio = *studio_;
    const bool text = event.kind == platform::EventKind::kText;
    // Two kinds of event pass: text, and key events with their flag set. Everything else is
    // refused before a section sees it.
    if (!text && (event.kind != platform::EventKind::kKey || !event.flag)) return false;
    const bool ctrl = (event.modifiers & platform::kModControl) != 0;
    const bool shift = (event.modifiers & platform::kModShift) != 0;
    const std::string_view name = event.text;
    // Made for text events as well, but each section below looks at `text` first, so it is read
    // only for keys.
    const KeyEvent named = key_event_from_name(name, true, event.repeat);
    switch (studio.current()) {
        case StudioSection::kDefine: {
            explorer_view::Explorer& explorer = studio.define().explorer();
            bool taken = true;
            if (text) {
                std::u32string characters;
                for (std::size_t at = 0; at < name.size();) {
                    // The explorer's filter takes code points; a malformed byte is one U+FFFD.
                    const utf8::Decoded decoded = utf8::decode(name, at);
                    characters.push_back(decoded.code_point);
                    // Steps at least one byte even if the decoder reports a length of 0, so the
                    // loop always ends. A two-byte letter such as é advances by 2 and adds one
                    // code point.
                    at += std::max<std::size_t>(1, decoded.length);
                }
                explorer.text_input(characters, fonts);
            } else if (named.is(NamedKey::kBackspace)) {
                explorer.backspace(fonts);
            } else if (named.is(NamedKey::kEscape)) {
                // Escape counts as taken only if the explorer had something to cancel; otherwise
                // it is left for the caller.
                taken = explorer.cancel(fonts);
            } else {
                return false;
            }
            assetsection_apply(studio);
            return taken;
        }
        case StudioSection::kWire: {
            bool taken = false;
            if (text && name == "\t") {
                taken = studio.wire().pane.key(wire_pane::FormKey::kTab, fonts);  // a typed tab moves between fields
            } else if (text) {
                taken = studio.wire().pane.type(name, fonts);
            } else if (auto key = wire_key(named)) {
                taken = studio.wire().pane.key(*key, fonts);
            } else {
                return false;
            }
            // A refused key neither restarts the caret's blink nor drains the queue, since the
            // pane did nothing with it.
            if (taken) {
                ++studio.wire().input_count;
                wiresection_apply_queued(studio.wire(), *studio.wire().outbox);
            }
            studio.wire().dirty = studio.wire().dirty || taken;
            return taken;
        }
        case StudioSection::kRun: {
            bool taken = false;
            // The flag tells the pane typed characters from key names, so typing cannot be
            // mistaken for the key called Enter. Keys other than these three are not taken.
            if (text) taken = studio.run().pane.handle_key(name, true, fonts);
            else if (named.is(NamedKey::kEscape)) taken = studio.run().pane.handle_key("Escape", false, fonts);
            else if (named.is(NamedKey::kBackspace)) taken = studio.run().pane.handle_key("Backspace", false, fonts);
            else if (named.is(NamedKey::kEnter)) taken = studio.run().pane.handle_key("Enter", false, fonts);
            studio.run().dirty |= taken;
            return taken;
        }
        case StudioSection::kData: {
            // This hides the parameter of the same name; the typed text is still reached through
            // `name`, and is copied into the input.
            std::optional<sql_pane::SqlPaneInput> event;
            if (text) event = sql_pane::input::Text{std::string(name)};
            else if (auto press = sql_press(named, ctrl, shift)) event = sql_pane::input_of(*press);
            if (!event) return false;
            const bool taken = studio.data().pane.handle_key(*event);
            if (taken) ++data_inputs_;
            // The actions are drained whether or not the key was taken, so anything the pane
            // queued earlier does not wait for the next paint.
            apply_data(studio.data().pane.take_actions());
            // An Escape the pane had no use for goes on to the deck; typed text stays here.
            return taken || text;
        }
    }
    return false;
}

bool StudioHost::takes_text() const {
    if (!built()) return false;
    const Studio& studio = *studio_;
    switch (studio.current()) {
        case StudioSection::kDefine: return true;  // the explorer filters as one types
        case StudioSection::kWire: return studio.wire().pane.takes_text();
        case StudioSection::kRun: return studio.run().pane.takes_text();
        case StudioSection::kData: return studio.data().pane.takes_text();
    }
    return false;
}

// A number that stays the same while the caret sits undisturbed in one field, and changes when it
// moves or input arrives. No value means no caret is showing.
std::optional<std::uint64_t> StudioHost::caret_owner() const {
    if (!built()) return std::nullopt;
    const Studio& studio = *studio_;
    switch (studio.current()) {
        case StudioSection::kDefine: {
            // The navigator's filter field: its caret shows while the field has the focus.
            const explorer_view::Navigator& navigator = studio.define().explorer().navigator();
            if (!navigator.filter_focused()) return std::nullopt;
            // Setting the lowest bit keeps the identity from ever being 0; the other sections do
            // the same.
            return navigator.caret_identity() | 1u;
        }
        case StudioSection::kWire: {
            // The field number goes into the top byte below, mixed with the input count, so moving
            // to another field changes the identity even when the count does not.
            const std::optional<std::uint8_t> field = studio.wire().pane.caret_field();
            if (!field) return std::nullopt;
            // Every key or press the pane took restarts the blink lit.
            return ((studio.wire().input_count * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t>(*field) << 56)) | 1u;
        }
        case StudioSection::kRun: return std::nullopt;
        case StudioSection::kData: {
            const sql_pane::SqlPane& pane = studio.data().pane;
            // The editor (while its tab is open) and the two filter fields show a caret; the result
            // table has none.
            if (!pane.holds_focus()) return std::nullopt;
            const std::uint64_t owner = data_inputs_ * 0x9E3779B97F4A7C15ull;
            // Focus fills the top byte and the open tab's number is mixed in below. With no input
            // yet, focus 1 and no tab, this gives 0x0100000000000001.
            return (owner ^ (static_cast<std::uint64_t>(pane.focus()) << 56) ^ pane.current_tab().value_or(0)) | 1u;
        }
    }
    return std::nullopt;
}

// Called for each blink phase, so it touches only the section that can show a caret. Run reports
// no caret owner and has nothing to do here.
void StudioHost::show_caret(bool visible) {
    if (!built()) return;
    Studio& studio = *studio_;
    switch (studio.current()) {
        case StudioSection::kDefine:
            studio.define().explorer().set_caret_visible(visible);
            mark();
            break;
        case StudioSection::kWire:
            studio.wire().pane.set_caret_visible(visible);
            studio.wire().dirty = true;
            break;
        case StudioSection::kRun: break;
        case StudioSection::kData:
            studio.data().pane.set_caret_visible(visible);
            studio.data().dirty = true;
            mark();
            break;
    }
}

bool StudioHost::tick(float dt) {
    if (!built()) return false;
    Studio& studio = *studio_;
    // Read once, so all the slots pumped in this tick work with the same time.
    const std::uint64_t now = services_.now_ms();
    // The App pumps its slots whether a section shows or not; a Studio on its own pumps the mock
    // ones it holds.
    if (own_agent_) {
        own_agent_->set_shown(true);
        own_agent_->pump(now);
    }
    if (own_data_) own_data_->pump(now);
    if (own_wire_) own_wire_->land_decoded(now);
    // After the pumps, so that what they have just landed is noticed in this tick and not the
    // next.
    follow_slots();
    // Also run by `paint`; here it lets finished preparations land even when no frame is being
    // drawn.
    assetsection_prepare(studio);

    bool motion = false;
    switch (studio.current()) {
        case StudioSection::kDefine: motion = studio.define().explorer().animate(dt); break;
        case StudioSection::kWire:
            if (studio.wire().pane.animate(dt)) {
                ui_shell::perf_mark("wire.pane", 1);
                studio.wire().dirty = true;
                motion = true;
            }
            // A slot source may give null, so the slot is checked at each use. While the slot has
            // work to wait for, the tick reports motion although nothing moves on screen, which
            // keeps the caller ticking.
            if (WireSlot* slot = services_.wire(); slot && slot->tick()) {
                ui_shell::perf_mark("wire.ask", 1);
                motion = true;
            }
            break;
        case StudioSection::kRun: {
            motion = studio.run().pane.advance(dt).first;
            if (motion) ui_shell::perf_mark("run.pane", 1);
            // Any deadline at all, however far off, counts as motion.
            if (AgentSlot* slot = services_.agents(); slot && slot->next_deadline(std::chrono::steady_clock::now(), {})) {
                ui_shell::perf_mark("run.ask", 1);
                motion = true;
            }
            break;
        }
        case StudioSection::kData: {
            motion = studio.data().pane.advance(dt);
            if (motion) ui_shell::perf_mark("data.pane", 1);
            if (DataSlot* slot = services_.data(); slot && slot->has_pending()) {
                ui_shell::perf_mark("data.ask", 1);
                motion = true;
            }
            break;
        }
    }
    // One more frame after the motion stops, so its end is painted.
    mark(motion || animating_);
    // Updated only after `mark` has read the previous tick's value. For motion true, false, false
    // the marks are true, true, false: the one extra frame and no more.
    animating_ = motion;
    return motion;
}

// Looks at all three slot-backed sections, not just the current one. A hidden section that has
// changed stays dirty until it is painted, so it is brought up to date when it is next shown.
void StudioHost::follow_slots() {
    Studio& studio = *studio_;
    if (studio.run().workspace().counters().generation != studio.run().seen_generation) studio.run().dirty = true;
    if (studio.data().workspace().generations().generation != studio.data().seen_generation) studio.data().dirty = true;
    // There may be no feeds model yet; then there is nothing to compare and the flag stays as it
    // is.
    const wire::WireModel* feeds = slot_feeds(studio.wire().slot());
    if (feeds && feeds->changed != studio.wire().seen_changes) studio.wire().dirty = true;
}

bool StudioHost::needs_paint() const {
    if (!built()) return true;
    const Studio& studio = *studio_;
    // Waiting links need a frame because only `paint` follows them; without this a link queued
    // while all is still would sit there until something else caused a repaint.
    if (studio.repaint() || !services_.links->empty()) return true;
    switch (studio.current()) {
        // A preparation in flight keeps frames coming, so its result is picked up and shown soon
        // after it finishes.
        case StudioSection::kDefine: return studio.define().job_in_flight() || studio.define().repaint_pending();
        case StudioSection::kWire: {
            const wire::WireModel* feeds = slot_feeds(studio.wire().slot());
            // The counts are compared again here, not just in `follow_slots`, so a change that
            // lands between two ticks is seen without waiting for the next.
            return studio.wire().dirty || studio.wire().pane.dirty() || (feeds && feeds->changed != studio.wire().seen_changes);
        }
        case StudioSection::kRun:
            return studio.run().dirty || studio.run().pane.needs_repaint() ||
                   studio.run().workspace().counters().generation != studio.run().seen_generation;
        case StudioSection::kData:
            return studio.data().dirty || studio.data().pane.dirty() ||
                   studio.data().workspace().generations().generation != studio.data().seen_generation;
    }
    return false;
}

std::uint8_t StudioHost::cursor_at(Point at) const {
    if (!built()) return kCursorArrow;
    const Studio& studio = *studio_;
    if (at.y < studio.top()) return kCursorArrow;
    switch (studio.current()) {
        // The explorer's cursor is cast straight to the shared numbering, so the two sets of
        // values have to stay in step.
        case StudioSection::kDefine: return static_cast<std::uint8_t>(studio.define().explorer().cursor(at.x, at.y));
        case StudioSection::kWire: return studio.wire().pane.cursor_kind(at);
        case StudioSection::kRun: return studio.run().pane.cursor_kind_at(at);
        case StudioSection::kData: return studio.data().pane.cursor_kind_at(at.x, at.y);
    }
    return kCursorArrow;
}

void StudioHost::restyle(FontSystem& fonts) {
    if (!built()) return;
    Studio& studio = *studio_;
    // The rows are built anew for the new fonts, and this keeps the open section's row marked as
    // the active one.
    const std::size_t active = static_cast<std::size_t>(studio.current());
    std::vector<StudioTab> tabs;
    studio_tabs(kStudioSections, active, 13.0f, 18.0f, fonts, tabs);
    for (std::size_t index = 0; index < tabs.size() && index < studio.tabs().size(); ++index) {
        // Rectangles and hover are carried over by position, so a restyle under a resting pointer
        // does not make the tab lose its highlight until the next move.
        tabs[index].button.rect = studio.tabs()[index].button.rect;
        tabs[index].button.hovered = studio.tabs()[index].button.hovered;
    }
    studio.tabs() = std::move(tabs);
    studio.define().explorer().drop_label_caches();
    studio.wire().pane.reshape_text(fonts);
    studio.data().pane.reshape_text();
    // The agents pane's text jobs make their font system again, with the frame's families.
    if (studio.run_fonts()) studio.run_fonts()->follow(fonts);
    // Comes after the families are stored, because the text jobs it leads to read them when they
    // make their font system; the other way round they could shape with the old ones.
    studio.run().pane.restyle(fonts);
    // All three, since the hidden sections were reshaped too and must not be taken for up to date
    // when next shown.
    studio.run().dirty = studio.data().dirty = studio.wire().dirty = true;
    // Labels may be wider or narrower in the new font, so the carried rectangles are only a
    // stopgap until the rows are centred again here.
    studio.layout_rows();
    mark();
}

}  // namespace velmar::velmar_client
