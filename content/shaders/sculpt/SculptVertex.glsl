// The sculpt camera looks straight down: a fragment's depth in the picture does not matter, its world height
// does. vHeight is the world y of the surface; vBase the world y of the object's origin; vUV the mesh's uv.
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out float vHeight;
out float vBase;
out vec2 vUV;
void Emit(vec3 localPos) {
    vec4 w = _ObjectToWorld * vec4(localPos, 1.0);
    vHeight = w.y;
    vBase = _ObjectToWorld[3].y;
    vUV = aUV;
    gl_Position = _MatrixVP * w;
}
