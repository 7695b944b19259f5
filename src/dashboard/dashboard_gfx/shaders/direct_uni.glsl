// The per-quad uniform shared with the panel shader (192 bytes, std140), and the morph that
// places a content point on a flat panel, on the cylinder or in plain window pixels.
layout(std140) uniform Uni {
    mat4 mvp;
    vec4 params;   // panel width, height (world), cylinder radius, curve 0..1
    vec4 params2;  // dim, presence, panel corner radius (world), label mode
    vec4 uv_rect;
    vec4 bg;
    vec4 border;
    vec4 content;  // content size (px), screen px per content px, flat flag
    vec4 ground;
    vec4 band;
} uni;

const float STATIONS = 48.0;

vec2 station(float x) {
    float r = uni.params.z;
    float phi = x / r;
    return mix(vec2(x, 0.0), vec2(r * sin(phi), r * (cos(phi) - 1.0)), uni.params.w);
}

// The anchor picks the chord; a point past it extends that chord rather than bending onto the
// neighbour's, so a station-split piece stays one straight segment.
vec4 panel_point_at(vec2 c, vec2 anchor) {
    if (uni.content.w >= 0.5) return uni.mvp * vec4(c, 0.0, 1.0);
    float w = uni.params.x, h = uni.params.y;
    float cw = max(uni.content.x, 1.0), ch = max(uni.content.y, 1.0);
    float i = clamp(floor(anchor.x / cw * STATIONS), 0.0, STATIONS - 1.0);
    float t = c.x / cw * STATIONS - i;
    float x0 = (i / STATIONS - 0.5) * w, x1 = ((i + 1.0) / STATIONS - 0.5) * w;
    vec2 xz = mix(station(x0), station(x1), t);
    float y = (0.5 - c.y / ch) * h;
    return uni.mvp * vec4(xz.x, y, xz.y, 1.0);
}

vec3 srgb_to_linear(vec3 c) {
    return mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, lessThanEqual(c, vec3(0.04045)));
}

vec4 unpack_argb(uint v) {
    vec3 rgb = vec3(float((v >> 16) & 255u), float((v >> 8) & 255u), float(v & 255u)) / 255.0;
    return vec4(srgb_to_linear(rgb), float(v >> 24) / 255.0);
}
