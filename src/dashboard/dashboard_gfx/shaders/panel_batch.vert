// The panel mesh drawn once for many panels: each instance carries its panel's uniform (the
// Uni block's fields as instance attributes) and hands the fragment stage what it reads of it.
layout(location = 0) in vec2 position;  // -0.5..0.5, y up
layout(location = 1) in vec2 uv;
layout(location = 2) in mat4 i_mvp;     // locations 2 to 5
layout(location = 6) in vec4 i_params;
layout(location = 7) in vec4 i_params2;
layout(location = 8) in vec4 i_uv_rect;
layout(location = 9) in vec4 i_bg;
layout(location = 10) in vec4 i_border;
layout(location = 11) in vec4 i_ground;
layout(location = 12) in vec4 i_band;

out vec2 v_uv;
out vec2 v_local;

void main() {
    uni.params = i_params, uni.params2 = i_params2, uni.uv_rect = i_uv_rect, uni.bg = i_bg;
    uni.border = i_border, uni.ground = i_ground, uni.band = i_band;
    float w = i_params.x, h = i_params.y, r = i_params.z;
    vec3 flat_point = vec3(position.x * w, position.y * h, 0.0);
    float phi = position.x * w / r;
    vec3 curved = vec3(r * sin(phi), position.y * h, r * (cos(phi) - 1.0));
    gl_Position = i_mvp * vec4(mix(flat_point, curved, i_params.w), 1.0);
    v_uv = vec2(uv.x * i_uv_rect.x, i_uv_rect.y + uv.y * i_uv_rect.z);
    v_local = vec2(position.x * w, position.y * h);
}
