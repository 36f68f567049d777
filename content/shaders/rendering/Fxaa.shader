// shader Fxaa
// Fast approximate anti-aliasing of a finished picture, after the published FXAA 3.11 algorithm in its
// console form (the one made for weaker GPUs: a fixed nine taps, no search loop). Four bilinear taps half a
// texel or so around the pixel measure the local contrast; where it marks an edge, their differences give
// the edge's direction, and the pixel becomes the average of taps along that direction, near and (for long
// edges) far, unless the far taps step over the neighbourhood's range. Luma is the green channel.
// "_ConsoleSettings" = (tap spread in texels, edge sharpness, edge threshold, darkest contrast that still
// counts); "_QualitySettings" travels along for the searching variant and is not read here. The source is
// sampled bilinearly.
// pass Fxaa
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _ConsoleSettings;
uniform vec4 _QualitySettings;

void main() {
    vec2 rcp = _MainTex_TexelSize.xy;
    float spread = _ConsoleSettings.x;
    float sharpness = _ConsoleSettings.y;
    float threshold = _ConsoleSettings.z;
    float thresholdMin = _ConsoleSettings.w;

    vec2 d = rcp * spread;
    float lumaNw = textureLod(_MainTex, vUV + vec2(-d.x, -d.y), 0.0).g;
    float lumaSw = textureLod(_MainTex, vUV + vec2(-d.x, d.y), 0.0).g;
    float lumaNe = textureLod(_MainTex, vUV + vec2(d.x, -d.y), 0.0).g + 1.0 / 384.0;
    float lumaSe = textureLod(_MainTex, vUV + vec2(d.x, d.y), 0.0).g;
    vec4 rgbyM = textureLod(_MainTex, vUV, 0.0);
    float lumaM = rgbyM.g;

    float lumaMax = max(max(lumaNw, lumaSw), max(lumaNe, lumaSe));
    float lumaMin = min(min(lumaNw, lumaSw), min(lumaNe, lumaSe));
    float range = max(lumaMax, lumaM) - min(lumaMin, lumaM);
    if (range < max(thresholdMin, lumaMax * threshold)) {
        outColor = vec4(rgbyM.rgb, 1.0);
        return;
    }

    // Along the edge: perpendicular to the contrast between the taps' rows and columns.
    float swMinusNe = lumaSw - lumaNe;
    float seMinusNw = lumaSe - lumaNw;
    vec2 dir = vec2(swMinusNe + seMinusNw, swMinusNe - seMinusNw);
    float len = length(dir);
    if (len < 1e-6) {
        outColor = vec4(rgbyM.rgb, 1.0);
        return;
    }
    vec2 dir1 = dir / len;
    vec3 rgbN1 = textureLod(_MainTex, vUV - dir1 * d, 0.0).rgb;
    vec3 rgbP1 = textureLod(_MainTex, vUV + dir1 * d, 0.0).rgb;
    // Long, shallow edges reach further along; sharp corners stay near.
    float dirAbsMinTimesC = max(min(abs(dir1.x), abs(dir1.y)) * sharpness, 1e-6);
    vec2 dir2 = clamp(dir1 / dirAbsMinTimesC, -2.0, 2.0);
    vec3 rgbN2 = textureLod(_MainTex, vUV - dir2 * rcp * 2.0, 0.0).rgb;
    vec3 rgbP2 = textureLod(_MainTex, vUV + dir2 * rcp * 2.0, 0.0).rgb;
    vec3 rgbA = rgbN1 + rgbP1;
    vec3 rgbB = (rgbN2 + rgbP2) * 0.25 + rgbA * 0.25;
    // The far taps left the neighbourhood's range: they crossed another edge, keep the near pair.
    if (rgbB.g < lumaMin || rgbB.g > lumaMax) rgbB = rgbA * 0.5;
    outColor = vec4(rgbB, 1.0);
}
