// The batched panels in one plain draw, without instances (the software renderer runs its whole
// vertex pipeline once an instance): vertex `gl_VertexID` is corner `gl_VertexID % BATCH_CORNERS`
// of the panel mesh for the panel at slot `gl_VertexID / BATCH_CORNERS`, whose record the
// panels' buffer holds as BATCH_TEXELS texels: the body's matrix, the band's, then the body's
// tone with the border's width. The rest of the panel's uniform is the batch's.
uniform samplerBuffer panels;
uniform int matrix_texel;  // 0 for the bodies' matrix, 4 for the bands'
uniform vec4 corners[BATCH_CORNERS];  // the mesh's position and uv, as panel_mesh lays it out

out vec2 v_uv;
out vec2 v_local;
flat out vec4 v_panel;

void main() {
    int slot = gl_VertexID / BATCH_CORNERS;
    int record = slot * BATCH_TEXELS;
    vec2 position = corners[gl_VertexID - slot * BATCH_CORNERS].xy;
    int at = record + matrix_texel;
    mat4 mvp = mat4(texelFetch(panels, at), texelFetch(panels, at + 1), texelFetch(panels, at + 2),
                    texelFetch(panels, at + 3));
    float w = batch.params.x, h = batch.params.y, r = batch.params.z;
    vec3 flat_point = vec3(position.x * w, position.y * h, 0.0);
    float phi = position.x * w / r;
    vec3 curved = vec3(r * sin(phi), position.y * h, r * (cos(phi) - 1.0));
    gl_Position = mvp * vec4(mix(flat_point, curved, batch.params.w), 1.0);
    v_uv = vec2(0.0);  // neither batch entry samples its texture
    v_local = vec2(position.x * w, position.y * h);
    v_panel = texelFetch(panels, record + 8);
}
