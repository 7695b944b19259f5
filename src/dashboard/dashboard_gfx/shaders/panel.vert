layout(location = 0) in vec2 position;  // -0.5..0.5, y up
layout(location = 1) in vec2 uv;

out vec2 v_uv;
out vec2 v_local;

void main() {
    float w = uni.params.x, h = uni.params.y, r = uni.params.z;
    vec3 flat_point = vec3(position.x * w, position.y * h, 0.0);
    float phi = position.x * w / r;
    // Arc length equals the flat distance: content neither stretches nor shrinks as it bends.
    vec3 curved = vec3(r * sin(phi), position.y * h, r * (cos(phi) - 1.0));
    gl_Position = uni.mvp * vec4(mix(flat_point, curved, uni.params.w), 1.0);
    v_uv = vec2(uv.x * uni.uv_rect.x, uni.uv_rect.y + uv.y * uni.uv_rect.z);
    v_local = vec2(position.x * w, position.y * h);
}
