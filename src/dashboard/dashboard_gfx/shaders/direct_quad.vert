layout(location = 0) in vec4 bx;
layout(location = 1) in vec4 vis;
layout(location = 2) in uvec4 uv;
layout(location = 3) in uint colour;
layout(location = 4) in uint kind;
layout(location = 5) in vec4 radii;

uniform vec2 mask_size;
uniform vec2 colour_size;

out vec2 v_local;
out vec2 v_size;
out vec4 v_radii;
out vec4 v_colour;
out vec2 v_content;
out vec2 v_uv;
flat out uint v_kind;

const vec2 kCorners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));

void main() {
    vec2 corner = kCorners[gl_VertexID % 6];
    float rounded = ((kind & 3u) == 0u && dot(radii, vec4(1.0)) > 1e-7) ? 1.0 : 0.0;
    // Only edges the box and its visible part share bleed; cut and split edges stay put.
    vec2 edge = mix(vec2(lessThanEqual(abs(vis.xy - bx.xy), vec2(0.01))),
                    vec2(lessThanEqual(abs((vis.xy + vis.zw) - (bx.xy + bx.zw)), vec2(0.01))), corner);
    vec2 bleed = (corner * 2.0 - 1.0) * edge * rounded / max(uni.content.z, 0.0001);
    vec2 p0 = vis.xy + corner * vis.zw;
    vec2 p = p0 + bleed;
    gl_Position = panel_point_at(p, p0);
    v_local = p - bx.xy;
    v_size = bx.zw;
    v_radii = radii;
    v_colour = unpack_argb(colour);
    v_content = p;
    vec2 page = (kind & 3u) == 2u ? colour_size : mask_size;
    v_uv = (vec2(uv.xy) + (p - bx.xy) / max(bx.zw, vec2(1e-6)) * vec2(uv.zw)) / page;
    v_kind = kind;
}
