// The batched panels' uniform: what every panel of a batch shares, laid out as the panel
// shader's Uni block (its matrix unused), with each panel's own matrix, body tone and border
// width from its record. The fragment entries read `uni` as they do in the panel shader; here it
// is the batch's fields with the panel's tone and border width, handed on in one flat output.
layout(std140) uniform BatchUni {
    mat4 mvp;
    vec4 params;
    vec4 params2;
    vec4 uv_rect;
    vec4 bg;
    vec4 border;
    vec4 content;
    vec4 ground;
    vec4 band;
} batch;

#ifndef BATCH_VERTEX
flat in vec4 v_panel;  // the body's tone, the border's width

struct BatchFields {
    vec4 params;
    vec4 params2;
    vec4 uv_rect;
    vec4 bg;
    vec4 border;
    vec4 ground;
    vec4 band;
};

BatchFields batch_fields() {
#ifdef PANEL_GROUND
    vec3 ground = v_panel.rgb;
#else
    vec3 ground = batch.ground.rgb;  // the band's bar
#endif
    // The ground's alpha is always 1: the label entry's glass branch (which samples) drops out.
    return BatchFields(batch.params, batch.params2, batch.uv_rect, batch.bg, vec4(batch.border.rgb, v_panel.w),
                       vec4(ground, 1.0), batch.band);
}
#define uni batch_fields()
#endif
