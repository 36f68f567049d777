// shader HeightBlur
// Averages the encoded ground height around each texel at an offset: pass 0 a whole number of texels
// ("_Offset"), pass 1 a fraction of a texel ("_Offset" < 1), pass 2 "_OffsetBase" + "_Offset" texels.
// pass Whole
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include ground/Height.glsl
// include ground/BlurBody.glsl
void main() { outColor = EncodeHeight(BlurWhole(_Offset)); }
// pass Fraction
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include ground/Height.glsl
// include ground/BlurBody.glsl
void main() { outColor = EncodeHeight(Blur(_Offset)); }
// pass BaseAndFraction
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include ground/Height.glsl
// include ground/BlurBody.glsl
void main() { outColor = EncodeHeight(Blur(_OffsetBase + _Offset)); }
