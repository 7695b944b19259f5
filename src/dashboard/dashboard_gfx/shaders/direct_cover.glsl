// Coverage of the panel's silhouette and of one rounded box, both from signed distances.
float rounded_box(vec2 p, vec2 half_size, float r) {
    vec2 q = abs(p) - (half_size - vec2(r));
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float panel_cover(vec2 c) {
    float r = uni.params2.z * uni.content.x / max(uni.params.x, 1e-6);
    float d = rounded_box(c - uni.content.xy * 0.5, uni.content.xy * 0.5, max(r, 1e-6));
    float aa = max(fwidth(d), 1e-5);  // before any branch: derivatives need the whole quad
    float cover = r <= 0.0 ? 1.0 : 1.0 - smoothstep(-aa, aa, d);
    bool inside = c.x >= 0.0 && c.x <= uni.content.x && c.y >= 0.0 && c.y <= uni.content.y;
    return inside ? cover : 0.0;
}

float box_cover(vec2 local, vec2 size, vec4 radii) {
    vec2 p = local - size * 0.5;
    float r = p.x < 0.0 ? (p.y < 0.0 ? radii.x : radii.w) : (p.y < 0.0 ? radii.y : radii.z);
    r = min(r, 0.5 * min(size.x, size.y));
    float d = rounded_box(p, size * 0.5, r);
    float cover = clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0);
    // Square boxes keep full coverage so hairlines stay crisp.
    return dot(radii, vec4(1.0)) <= 1e-7 ? 1.0 : cover;
}
