layout(std140) uniform VigUni {
    vec4 params;  // strength, edge tint (linear rgb)
    vec4 stage;   // the stage tone (linear rgb)
} uni;

in vec2 v_uv;
out vec4 out_colour;

void main() {
    vec2 p = (v_uv - vec2(0.5)) / VIG_RADIUS;
    float t = clamp(length(p), 0.0, 1.0);
    out_colour = vec4(mix(uni.stage.rgb, uni.params.yzw, VIG_A_EDGE * t), uni.params.x);
}
