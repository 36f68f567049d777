// Shared by the ground's height shaders. Heights are stored raised by 0.05 (height 0 is 0.05) and spread
// over two 8-bit channels: e = red + green / 255.
float DecodeHeight(vec4 c) { return c.r + c.g / 255.0; }
vec4 EncodeHeight(float e) {
    e = clamp(e, 0.0, 0.99998);
    float r = floor(e * 255.0) / 255.0;
    return vec4(r, (e - r) * 255.0, 0.0, 1.0);
}
// Encoded height of a texel, clamped at the edges.
float TexelHeight(sampler2D tex, ivec2 p) {
    return DecodeHeight(texelFetch(tex, clamp(p, ivec2(0), textureSize(tex, 0) - 1), 0));
}
// Bilinear height at continuous texel coordinates (texel centres at n + 0.5); the targets are point-filtered.
float HeightAt(sampler2D tex, vec2 t) {
    vec2 q = t - 0.5;
    vec2 fl = floor(q);
    ivec2 i = ivec2(fl);
    vec2 f = q - fl;
    return mix(mix(TexelHeight(tex, i), TexelHeight(tex, i + ivec2(1, 0)), f.x),
               mix(TexelHeight(tex, i + ivec2(0, 1)), TexelHeight(tex, i + ivec2(1, 1)), f.x), f.y);
}
