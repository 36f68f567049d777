// shader WaterMerge
// The ground during a flush, from the simulated water ("_MainTex"), this frame's drawing of the thumb alone
// ("_SubTex", height 0 where it is not) and the next level's flat ground height ("_NextGndH", stored form).
// As "_TwVal" goes from 0 to 1 the peaks melt down into the water's mean level first, and that level moves
// to the next height: at 0 the result is the water with the thumb's dent, at 1 exactly "_NextGndH".
// Pass 0 finds the mean level in every texel; pass 1 finds it once into a 1 x 1 float target, which pass 2
// then reads ("_MeanTex") for the same result at a sixtieth of the texture reads.
// pass Merge
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include ground/Height.glsl
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform sampler2D _SubTex;
uniform float _TwVal;
uniform float _NextGndH;
// How much faster tall parts melt than low ones (per world unit of height above the mean).
const float MELT = 40.0;
// Mean water level over the ground square (texels 6..122 of 128), from an 8 x 8 grid of taps.
float WaterMean() {
    float sum = 0.0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            sum += TexelHeight(_MainTex, ivec2(13 + x * 15, 13 + y * 15));
    return sum / 64.0;
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    float t = clamp(_TwVal, 0.0, 1.0);
    float water = TexelHeight(_MainTex, p);
    float thumb = TexelHeight(_SubTex, p) - 0.05;
    float mean = WaterMean();
    float d = water - mean;
    float melted = d / (1.0 + abs(d) * MELT * t);
    float level = mix(mean, _NextGndH, t);
    outColor = EncodeHeight(level + (melted + thumb) * (1.0 - t));
}
// pass Mean
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include ground/Height.glsl
uniform sampler2D _MainTex;
out vec4 outColor;
// Mean water level over the ground square (texels 6..122 of 128), from an 8 x 8 grid of taps.
float WaterMean() {
    float sum = 0.0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            sum += TexelHeight(_MainTex, ivec2(13 + x * 15, 13 + y * 15));
    return sum / 64.0;
}
void main() { outColor = vec4(WaterMean(), 0.0, 0.0, 1.0); }
// pass MergeGivenMean
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include ground/Height.glsl
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform sampler2D _SubTex;
uniform float _TwVal;
uniform float _NextGndH;
uniform sampler2D _MeanTex;
// How much faster tall parts melt than low ones (per world unit of height above the mean).
const float MELT = 40.0;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    float t = clamp(_TwVal, 0.0, 1.0);
    float water = TexelHeight(_MainTex, p);
    float thumb = TexelHeight(_SubTex, p) - 0.05;
    float mean = texelFetch(_MeanTex, ivec2(0), 0).r;
    float d = water - mean;
    float melted = d / (1.0 + abs(d) * MELT * t);
    float level = mix(mean, _NextGndH, t);
    outColor = EncodeHeight(level + (melted + thumb) * (1.0 - t));
}
