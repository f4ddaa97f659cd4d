in vec4 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform float uRotation;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uNoise;
void main() {
    vec3 dir = normalize(vRay.xyz / vRay.w);
    float up = dir.y;
    vec3 c;
    if (up >= 0.0) {
        c = mix(uHorizon, uZenith, pow(up, 0.6));
        float cs = cos(uRotation), sn = sin(uRotation);
        vec2 q = dir.xz / (up + 0.12);
        q = vec2(cs * q.x - sn * q.y, sn * q.x + cs * q.y) * 1.4;
        float n = texture(uNoise, q * 0.11).r * 0.65 + texture(uNoise, q * 0.37).r * 0.35;
        float cloud = smoothstep(0.52, 0.78, n) * smoothstep(0.0, 0.15, up);
        c = mix(c, vec3(1.0), cloud * 0.85);
    } else {
        c = mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
    }
    float sun = max(dot(dir, -uSunDir), 0.0);
    c += vec3(1.0, 0.9, 0.7) * (pow(sun, 600.0) * 2.0 + pow(sun, 12.0) * 0.25);
    fragColor = vec4(c, 1.0);
}
