#include "app/velmar_client/viewer/root_settings.hpp"

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard_view/records/retained.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

namespace {

const ui_icons::IconSet& settings_icons() {
    static const ui_icons::IconSet set = ui_icons::IconSet::build();
    return set;
}

}  // namespace

RootSettings::RootSettings() = default;

bool RootSettings::tick(float dt) {
    const bool moving = settings_.tick(dt);
    dirty_ = dirty_ || moving;
    return moving;
}

std::shared_ptr<const dashboard::Retained> RootSettings::record(const ui_paint::Theme& theme,
                                                                const ui_paint::Rect& host, float window_width,
                                                                float window_height, float scale, FontSystem& fonts) {
    if (!settings_.shown()) {
        record_.reset();
        return nullptr;
    }
    const bool resized = record_ && (record_->content_width != window_width || record_->content_height != window_height);
    if (record_ && !dirty_ && !resized && !settings_.layout_dirty) return record_;
    dirty_ = false;
    settings_.draw(host, fonts);
    // A new record each time: the renderer may still hold the last one.
    auto record = std::make_shared<dashboard::Retained>();
    painter_.vertices.clear();
    painter_.set_opacity(1.0f);
    records_.clear();
    ui_paint::PainterSink sink(painter_, records_, settings_icons(), ui_paint::Point{0.0f, 0.0f},
                               ui_paint::Rect{0.0f, 0.0f, window_width * scale, window_height * scale});
    sink.scale = scale;
    settings_.paint(sink, theme, host);
    ui_paint::Records::emit_glyphs(records_, fonts, glyphs_);
    dashboard_view::append_vertices(painter_.vertices, record->over_rects);
    dashboard_view::append_ops(records_.shapes, record->ops);
    dashboard_view::append_glyphs(glyphs_, record->glyphs);
    record->content_width = window_width;
    record->content_height = window_height;
    record->rebuild();
    record->generation = (record_ ? record_->generation : 0) + 1;
    record_ = std::move(record);
    return record_;
}

std::optional<bool> RootSettings::input(const ui_shell_gfx::RunnerEvent& event, const ui_paint::Rect& host) {
    using ui_shell_gfx::RunnerKind;
    if (!settings_.shown()) return std::nullopt;
    const ui_paint::Point at{event.x, event.y};
    bool changed = false;
    switch (event.kind) {
    case RunnerKind::kPointerMoved: changed = settings_.hover(at, host); break;
    case RunnerKind::kPressed:
        if (event.button != 0) return false;
        settings_.press(at, host);
        changed = true;
        break;
    case RunnerKind::kReleased:
        settings_.release(at);
        changed = true;
        break;
    case RunnerKind::kKey:
        if (event.flag) changed = settings_.key(event.text);
        break;
    default: break;
    }
    dirty_ = dirty_ || changed;
    return changed;
}

bool open_root_settings(App& app, RootViewer& viewer) {
    const LookCell* held = app_look(app);
    const LookCell look = held ? *held : LookCell{};
    Settings& settings = viewer.settings_popover().settings();
    return settings.open(viewer.theme(), look.ui_size, look.font, look.reduced_motion);
}

void serve_root_settings(App& app, RootViewer& viewer, const std::function<bool()>& show_teams) {
    constexpr std::uint8_t kSettingsPick = 3;
    if (viewer.take_pick(kSettingsPick)) open_root_settings(app, viewer);
    if (viewer.settings_popover().shown())
        apply_settings_choices(app, viewer.settings_popover().settings(), show_teams);
}

}  // namespace velmar::velmar_client
