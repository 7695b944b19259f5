// The batched panels' uniform, one per instance: the fields of the Uni block that the panel
// shader's fragment entries read (all but `content`), passed on unchanged from the instance's
// vertex. Each one costs the software renderer a copy per triangle.
#ifdef BATCH_VERTEX
out
#else
in
#endif
PanelUni {
    flat vec4 params;
    flat vec4 params2;
    flat vec4 uv_rect;
    flat vec4 bg;
    flat vec4 border;
    flat vec4 ground;
    flat vec4 band;
} uni;
