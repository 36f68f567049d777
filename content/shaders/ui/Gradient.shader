// shader Gradient
// The loading screen's background: a vertical two-colour gradient over the whole screen, whatever the
// object's transform. "_Top" at the top of the screen, "_Btm" at the bottom, a faint dither against banding,
// and "_Alpha" (0..1) so that it fades with the rest of the screen.
// pass Gradient
// blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
// zwrite off
// ztest Always
// cull Off
// vertex
layout(location = 0) in vec3 aPos;
out float vY;
void main() {
    // The unit grid lies in x/z from -0.5 to 0.5: stretch it over the screen.
    vec2 p = aPos.xz * 2.0;
    vY = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
// fragment
in float vY;
out vec4 outColor;
uniform vec4 _Top;
uniform vec4 _Btm;
uniform float _Alpha;
void main() {
    float n = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    vec3 c = mix(_Btm.rgb, _Top.rgb, smoothstep(0.0, 1.0, vY));
    outColor = vec4(c + (n - 0.5) / 255.0, _Alpha);
}
