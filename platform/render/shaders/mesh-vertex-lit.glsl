// The lighting of mesh-fragment.glsl worked out at the vertices, for a software renderer, which
// pays for every instruction on every pixel. The meshes are flat-shaded, so the sun and the
// ambient light are exactly what the pixels would get; only the highlight and the fog are spread
// across a triangle. The fragment shader then looks up the shadow and adds the parts together.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aUvTransform;
layout(location = 9) in vec4 aExtra;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform float uFogDensity;
// 1 for a mesh drawn from both sides: its normal is turned towards the eye, as the per-pixel
// shader turns it for a back face.
uniform int uTwoSided;
out vec2 vUv;
out vec3 vBase;     // colour × (ambient + emission): what the shadow leaves
out vec3 vSun;      // colour × the sun's diffuse light
out vec4 vShineFog;  // the sun's highlight (rgb), the fog's share (a)
out vec3 vLight;    // the shadow map's coordinates (the sun's projection is orthographic)
out float vAlpha;
void main() {
    mat4 m = mat4(aM0, aM1, aM2, aM3);
    vec4 w = m * vec4(aPos, 1.0);
    vec3 s2 = vec3(dot(aM0.xyz, aM0.xyz), dot(aM1.xyz, aM1.xyz), dot(aM2.xyz, aM2.xyz));
    vec3 n = normalize(mat3(m) * (aNormal / max(s2, vec3(1e-8))));
    vec3 e = uCamPos - w.xyz;
    if (uTwoSided != 0 && dot(n, e) < 0.0) n = -n;
    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    vec3 h = normalize(l + normalize(e));
    float shine = ndl > 0.0 ? pow(max(dot(n, h), 0.0), 32.0) * 0.25 : 0.0;
    vBase = aColor.rgb * (ambient + vec3(aExtra.x));
    vSun = aColor.rgb * uSunColor * ndl;
    float d = length(e) * uFogDensity;
    vShineFog = vec4(uSunColor * shine, clamp(1.0 - exp(-d * d), 0.0, 1.0));
    vAlpha = aColor.a;
    vUv = aUv * aUvTransform.zw + aUvTransform.xy;
    vLight = (uLightViewProj * w).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * w;
}
