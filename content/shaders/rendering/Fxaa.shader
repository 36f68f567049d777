// shader Fxaa
// Fast approximate anti-aliasing of a finished picture, after the published FXAA 3.11 "quality" algorithm:
// find where local contrast marks an edge, decide whether it runs across or along the screen, walk along it
// both ways to its ends, and move the sample point toward the far side of the edge by how close the pixel is
// to an end; small details get a subpixel blend on top. "_QualitySettings" = (subpixel removal 0..1, edge
// threshold, darkest contrast that still counts, unused); "_ConsoleSettings" travels along for the console
// variant and is not read here. The source is sampled bilinearly.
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
uniform vec4 _QualitySettings;
uniform vec4 _ConsoleSettings;

float Luma(vec4 c) { return dot(c.rgb, vec3(0.299, 0.587, 0.114)); }
float LumaAt(vec2 uv) { return Luma(textureLod(_MainTex, uv, 0.0)); }
float LumaOff(vec2 uv, vec2 px) { return Luma(textureLod(_MainTex, uv + px * _MainTex_TexelSize.xy, 0.0)); }

// Search steps along the edge, in texels.
const int STEPS = 10;
const float STEP_SIZE[10] = float[10](1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0);

void main() {
    vec2 rcp = _MainTex_TexelSize.xy;
    float subpix = _QualitySettings.x;
    float edgeThreshold = _QualitySettings.y;
    float edgeThresholdMin = _QualitySettings.z;
    vec2 posM = vUV;
    vec4 rgbyM = textureLod(_MainTex, posM, 0.0);
    float lumaM = Luma(rgbyM);
    float lumaS = LumaOff(posM, vec2(0.0, 1.0));
    float lumaE = LumaOff(posM, vec2(1.0, 0.0));
    float lumaN = LumaOff(posM, vec2(0.0, -1.0));
    float lumaW = LumaOff(posM, vec2(-1.0, 0.0));

    float rangeMax = max(max(lumaN, lumaW), max(lumaE, max(lumaS, lumaM)));
    float rangeMin = min(min(lumaN, lumaW), min(lumaE, min(lumaS, lumaM)));
    float range = rangeMax - rangeMin;
    if (range < max(edgeThresholdMin, rangeMax * edgeThreshold)) {
        outColor = vec4(rgbyM.rgb, 1.0);
        return;
    }

    float lumaNW = LumaOff(posM, vec2(-1.0, -1.0));
    float lumaSE = LumaOff(posM, vec2(1.0, 1.0));
    float lumaNE = LumaOff(posM, vec2(1.0, -1.0));
    float lumaSW = LumaOff(posM, vec2(-1.0, 1.0));

    // Which way the edge runs: compare second differences across rows and across columns.
    float lumaNS = lumaN + lumaS;
    float lumaWE = lumaW + lumaE;
    float edgeHorz = abs(-2.0 * lumaW + lumaNW + lumaSW) + 2.0 * abs(-2.0 * lumaM + lumaNS) +
                     abs(-2.0 * lumaE + lumaNE + lumaSE);
    float edgeVert = abs(-2.0 * lumaS + lumaSW + lumaSE) + 2.0 * abs(-2.0 * lumaM + lumaWE) +
                     abs(-2.0 * lumaN + lumaNW + lumaNE);
    bool horzSpan = edgeHorz >= edgeVert;

    // Subpixel blend amount from how much the centre differs from its neighbourhood's average.
    float subpixA = (2.0 * (lumaNS + lumaWE) + (lumaNW + lumaSW + lumaNE + lumaSE)) / 12.0;
    float subpixC = clamp(abs(subpixA - lumaM) / range, 0.0, 1.0);
    float subpixF = (-2.0 * subpixC + 3.0) * subpixC * subpixC;
    float subpixH = subpixF * subpixF * subpix;

    // The neighbour on the other side of the edge: the side with the stronger gradient.
    float luma1 = horzSpan ? lumaN : lumaW;
    float luma2 = horzSpan ? lumaS : lumaE;
    float gradient1 = luma1 - lumaM;
    float gradient2 = luma2 - lumaM;
    bool pair1 = abs(gradient1) >= abs(gradient2);
    float gradientScaled = 0.25 * max(abs(gradient1), abs(gradient2));
    float lengthSign = horzSpan ? rcp.y : rcp.x;
    if (pair1) lengthSign = -lengthSign;
    float lumaLocalAvg = 0.5 * ((pair1 ? luma1 : luma2) + lumaM);

    // Walk along the edge from the point half-way to that neighbour.
    vec2 posB = posM;
    if (horzSpan)
        posB.y += lengthSign * 0.5;
    else
        posB.x += lengthSign * 0.5;
    vec2 offNP = horzSpan ? vec2(rcp.x, 0.0) : vec2(0.0, rcp.y);
    vec2 posN = posB - offNP;
    vec2 posP = posB + offNP;
    float lumaEndN = LumaAt(posN) - lumaLocalAvg;
    float lumaEndP = LumaAt(posP) - lumaLocalAvg;
    bool doneN = abs(lumaEndN) >= gradientScaled;
    bool doneP = abs(lumaEndP) >= gradientScaled;
    for (int i = 1; i < STEPS && !(doneN && doneP); ++i) {
        if (!doneN) {
            posN -= offNP * STEP_SIZE[i];
            lumaEndN = LumaAt(posN) - lumaLocalAvg;
            doneN = abs(lumaEndN) >= gradientScaled;
        }
        if (!doneP) {
            posP += offNP * STEP_SIZE[i];
            lumaEndP = LumaAt(posP) - lumaLocalAvg;
            doneP = abs(lumaEndP) >= gradientScaled;
        }
    }

    float dstN = horzSpan ? posM.x - posN.x : posM.y - posN.y;
    float dstP = horzSpan ? posP.x - posM.x : posP.y - posM.y;
    bool directionN = dstN < dstP;
    float dst = min(dstN, dstP);
    // Only blend when the end reached lies on the far side of the local average from the centre.
    bool lumaMLTZero = lumaM - lumaLocalAvg < 0.0;
    bool goodSpan = ((directionN ? lumaEndN : lumaEndP) < 0.0) != lumaMLTZero;
    float pixelOffset = goodSpan ? 0.5 - dst / (dstN + dstP) : 0.0;
    float offset = max(pixelOffset, subpixH);

    vec2 posF = posM;
    if (horzSpan)
        posF.y += offset * lengthSign;
    else
        posF.x += offset * lengthSign;
    outColor = vec4(textureLod(_MainTex, posF, 0.0).rgb, 1.0);
}
