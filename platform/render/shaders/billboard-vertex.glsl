layout(location = 0) in vec4 aPosSize;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uCamPos;
uniform float uFogDensity;
out vec2 vCorner;
out vec4 vColor;
out float vFog;
void main() {
    vec2 corner = vec2((gl_VertexID == 1 || gl_VertexID == 3) ? 1.0 : -1.0,
                       gl_VertexID >= 2 ? 1.0 : -1.0);
    vec3 p = aPosSize.xyz + (uRight * corner.x + uUp * corner.y) * aPosSize.w * 0.5;
    vCorner = corner;
    vColor = aColor;
    float d = length(uCamPos - aPosSize.xyz) * uFogDensity;
    vFog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
    gl_Position = uViewProj * vec4(p, 1.0);
}
