// shader StarCore
// The body of a star: a flat disc turned to the camera, drawn as the star sparkle of Star.shader (a bright
// core with four thin rays) in "_Color", additively. The star's own scale makes it twinkle.
// pass Additive
// blend SrcAlpha One Zero One
// zwrite off
// cull Off
// vertex
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec2 vUV;
void main() {
    vUV = aUV;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(aPos, 1.0));
}
// fragment
in vec2 vUV;
out vec4 outColor;
uniform vec4 _Color;
void main() {
    vec2 p = vUV * 2.0 - 1.0;
    float r2 = dot(p, p);
    float core = exp(-r2 * 22.0);
    float halo = exp(-r2 * 5.0) * 0.35;
    float rayX = max(1.0 - abs(p.y) * 14.0, 0.0) * max(1.0 - abs(p.x), 0.0);
    float rayY = max(1.0 - abs(p.x) * 14.0, 0.0) * max(1.0 - abs(p.y), 0.0);
    float a = clamp(core + halo + (rayX + rayY) * 0.85, 0.0, 1.0);
    vec3 c = mix(_Color.rgb, vec3(1.0), core * 0.7);
    outColor = vec4(c, _Color.a * a);
}
