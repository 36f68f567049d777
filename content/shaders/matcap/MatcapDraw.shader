// shader MatcapDraw
// Draws a matcap source image into the ground's matcap texture with the look of a designer setting:
// rotation and mirroring about the centre, input and output levels with a mid-tone gamma, a hue turn,
// saturation and a tint (0.5 grey is neutral).
// pass Draw
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform float _RotSin;
uniform float _RotCos;
uniform float _MulX;
uniform float _Gamma;
uniform float _LevelMul;
uniform float _LevelAdd;
uniform float _Hue;
uniform float _Saturation;
uniform vec4 _Tint;
vec3 TurnHue(vec3 c, float a) {
    // Rotation about the grey axis in YIQ.
    const mat3 toYiq = mat3(0.299, 0.596, 0.211, 0.587, -0.274, -0.523, 0.114, -0.322, 0.312);
    const mat3 toRgb = mat3(1.0, 1.0, 1.0, 0.956, -0.272, -1.106, 0.621, -0.647, 1.703);
    vec3 yiq = toYiq * c;
    float s = sin(a), k = cos(a);
    yiq.yz = vec2(yiq.y * k - yiq.z * s, yiq.y * s + yiq.z * k);
    return toRgb * yiq;
}
void main() {
    vec2 p = vUV - 0.5;
    p.x *= _MulX;
    p = vec2(p.x * _RotCos - p.y * _RotSin, p.x * _RotSin + p.y * _RotCos) + 0.5;
    vec3 c = texture(_MainTex, p).rgb;
    c = clamp(c * _LevelMul + _LevelAdd, 0.0, 1.0);
    c = pow(c, vec3(1.0 / max(_Gamma, 0.001)));
    c = TurnHue(c, _Hue);
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(luma), c, _Saturation);
    c *= _Tint.rgb * 2.0;
    outColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
