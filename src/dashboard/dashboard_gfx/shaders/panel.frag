// Four entries, picked by a define: PANEL_MAIN (the body from its raster), PANEL_GROUND (the
// texture-free body under the direct pass), PANEL_LABEL (header band, rings, ghost glass) and
// PANEL_DEPTH (the depth of a body's fully covered interior, drawn before the ring's bodies).
uniform sampler2D panel_tex;

in vec2 v_uv;
in vec2 v_local;
out vec4 out_colour;

const float AA_CAP_FRAC = 0.25;

float panel_distance(vec2 l) {
    vec2 s = uni.params.xy * 0.5;
    float r = uni.params2.z;
    vec2 q = l - (s - vec2(r));
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

#if defined(PANEL_MAIN) || defined(PANEL_GROUND)
void main() {
#ifdef PANEL_GROUND
    vec4 c = vec4(uni.ground.rgb, 1.0);
#else
    vec4 c = texture(panel_tex, v_uv);
#endif
    vec3 rgb = c.rgb;
    float coverage = 1.0;
    float d = panel_distance(abs(v_local));
    float aa = max(fwidth(d), 1e-5);
    // The border treats the upper half as interior: the band owns the assembly's top edge.
    float bd = panel_distance(vec2(abs(v_local.x), max(-v_local.y, 0.0)));
    if (uni.params2.z > 0.0) {
        coverage = 1.0 - smoothstep(-aa, aa, d);
        if (coverage <= 0.0) discard;  // no invisible square corners in the depth buffer
        if (uni.border.w > 0.0) {
            float bmask = coverage * smoothstep(-uni.border.w - aa, -uni.border.w + aa, bd);
            rgb = mix(rgb, uni.border.rgb, bmask * uni.uv_rect.w);
        }
    }
    out_colour = vec4(mix(rgb, uni.bg.rgb, uni.params2.x), c.a * coverage * uni.params2.y);
}
#endif

#ifdef PANEL_DEPTH
// Only where the body's own coverage is whole (its smoothstep is exactly 0 at d <= -aa), with a
// pixel to spare: there an opaque body hides whatever lies behind it, whatever the blend.
void main() {
    float d = panel_distance(abs(v_local));
    if (d > -2.0 * max(fwidth(d), 1e-5)) discard;
    out_colour = vec4(0.0);
}
#endif

#ifdef PANEL_LABEL
void main() {
    float fade = uni.params2.y;
    float mode = uni.params2.w;
    vec2 s = uni.params.xy * 0.5;
    float ring_d = panel_distance(abs(v_local));
    float ring_aa = max(fwidth(ring_d), 1e-5);
    vec2 l = mode < 0.0 ? abs(v_local) : vec2(abs(v_local.x), max(v_local.y, 0.0));
    float d = panel_distance(l);
    float aa = clamp(fwidth(d), 1e-5, AA_CAP_FRAC * min(s.x, s.y));
    if (mode > 0.0) {
        float ring = 1.0 - smoothstep(mode - ring_aa, mode + ring_aa, abs(ring_d - uni.uv_rect.w));
        float a = ring * fade;
        if (a <= 0.001) discard;
        out_colour = vec4(uni.bg.rgb * a, a);
        return;
    }
    vec4 c;
    if (uni.ground.w < 0.5) {
        c = texture(panel_tex, v_uv);  // the ghost pane's glass; the mode is uniform, so is this branch
    } else {
        // The skirt lies behind the body's top edge and shows only in the notches of its
        // rounded corners: drawn after the body and on a depth bias in front of it, it would
        // otherwise lay the dock ground over that edge.
        float r = uni.params2.z;
        vec2 q = vec2(abs(v_local.x) - (s.x - r), v_local.y - uni.band.w + r);
        float body = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        float open = smoothstep(-aa, aa, body);
        c = v_local.y >= uni.band.w ? vec4(uni.ground.rgb, 1.0) : vec4(uni.band.rgb * open, open);
    }
    vec3 crgb = c.rgb;
    float coverage = 1.0;
    if (uni.params2.z > 0.0) {
        coverage = 1.0 - smoothstep(-aa, aa, d);
        if (coverage <= 0.0) discard;
        if (uni.border.w > 0.0) {
            float bmask = coverage * smoothstep(-uni.border.w - aa, -uni.border.w + aa, d);
            crgb = mix(crgb, uni.border.rgb * c.a, bmask * uni.uv_rect.w);
        }
    }
    vec3 rgb = mix(crgb, uni.bg.rgb * c.a, uni.params2.x);
    float alpha = c.a * fade * coverage;
    // An invisible fragment of a depth-writing band must not clip what lies behind it.
    if (alpha <= 0.001) discard;
    out_colour = vec4(rgb * fade * coverage, alpha);
}
#endif
