// The feeds pane's painted texts: shaped once while they keep being painted, dropped after a
// frame without them, shaped again after the fonts changed.
#include "feeds/wire_pane/frame_labels.hpp"

#include <gtest/gtest.h>

#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::wire_pane {
namespace {

TEST(FrameLabels, KeepsWhatEachFramePaints) {
    auto& fonts = ui_edit::fonts();
    FrameLabels labels;
    labels.clear();
    const ui_paint::TextBuffer* topic = &labels.shaped("Topic", 13, 18, 600, fonts);
    labels.shaped("Topic", 13, 18, 400, fonts);  // another weight is another text
    labels.shaped("working…", 11, 14, 400, fonts);
    EXPECT_EQ(labels.shaped_count(), 3u);

    labels.clear();  // the next frame paints the bold "Topic" again, but not "working…"
    EXPECT_EQ(&labels.shaped("Topic", 13, 18, 600, fonts), topic);
    EXPECT_EQ(labels.shaped_count(), 3u);
    labels.clear();
    labels.clear();  // "working…" and the regular "Topic" were dropped
    labels.shaped("working…", 11, 14, 400, fonts);
    EXPECT_EQ(labels.shaped_count(), 4u);

    labels.forget();
    labels.shaped("Topic", 13, 18, 600, fonts);
    EXPECT_EQ(labels.shaped_count(), 5u);
}

}  // namespace
}  // namespace velmar::wire_pane
