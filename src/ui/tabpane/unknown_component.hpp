#pragma once
// The tab of a kind this client does not know: it shows "Unknown component: " and the type id, and
// hands back the type id, instance id and both saved halves exactly as it received them. Its
// signature counts the personal halves restored into it.
#include <cstdint>
#include <string>

#include "ui/tabpane/component.hpp"
#include "ui/tabpane/registry.hpp"
#include "ui/tabpane/tab_style.hpp"

namespace velmar::tabpane {

class UnknownComponent final : public Component {
public:
    UnknownComponent(std::string type_id, std::string instance_id, SavedHalf config, const TabStyle& style,
                     ColourProvider colour_provider, FontSystem& fonts);

    void set_rect(Rect rect) override { rect_ = rect; }
    void paint(Painter& painter, Records& records, Rect content, FontSystem& fonts) override;
    // The message stands still: a dashboard holding one must settle like any other.
    bool is_animating() const override { return false; }
    // After a font change: the ellipsis is measured again and the next fit reshapes.
    void refit_labels(FontSystem& fonts) override { message_.remeasure_ellipsis(fonts); }
    std::optional<Description> describe() const override { return Description{type_id_, instance_id_}; }
    SavedHalf config_half() const override { return config_; }
    SavedHalf personal_half() const override { return personal_; }
    std::optional<std::uint64_t> signature() const override { return generation_; }
    void restore_personal(SavedHalf personal) override;

    const ui_paint::Label& message() const { return message_; }

private:
    ui_paint::Label message_;
    std::string type_id_;
    std::string instance_id_;
    SavedHalf config_;
    SavedHalf personal_;
    std::uint64_t generation_ = 0;
    ColourProvider colour_provider_;
    Rect rect_{};
};

}  // namespace velmar::tabpane
