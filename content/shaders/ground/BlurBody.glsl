// Nine taps: the centre twice, four along the axes and four on the diagonals at distance o (texels).
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform float _Offset;
uniform float _OffsetBase;
float Blur(float o) {
    vec2 t = gl_FragCoord.xy;
    float d = o * 0.70710678;
    float axis = HeightAt(_MainTex, t + vec2(o, 0.0)) + HeightAt(_MainTex, t - vec2(o, 0.0)) +
                 HeightAt(_MainTex, t + vec2(0.0, o)) + HeightAt(_MainTex, t - vec2(0.0, o));
    float diag = HeightAt(_MainTex, t + vec2(d, d)) + HeightAt(_MainTex, t + vec2(-d, d)) +
                 HeightAt(_MainTex, t + vec2(d, -d)) + HeightAt(_MainTex, t + vec2(-d, -d));
    return (HeightAt(_MainTex, t) * 2.0 + axis + diag) / 10.0;
}
// The same for a whole number of texels: the centre and the axis taps then fall on texel centres, where the
// bilinear read is that texel exactly, so those five are read directly (the diagonals stay bilinear).
float BlurWhole(float o) {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 k = ivec2(int(o), 0);
    vec2 t = gl_FragCoord.xy;
    float d = o * 0.70710678;
    float axis = TexelHeight(_MainTex, p + k.xy) + TexelHeight(_MainTex, p - k.xy) +
                 TexelHeight(_MainTex, p + k.yx) + TexelHeight(_MainTex, p - k.yx);
    float diag = HeightAt(_MainTex, t + vec2(d, d)) + HeightAt(_MainTex, t + vec2(-d, d)) +
                 HeightAt(_MainTex, t + vec2(d, -d)) + HeightAt(_MainTex, t + vec2(-d, -d));
    return (TexelHeight(_MainTex, p) * 2.0 + axis + diag) / 10.0;
}
