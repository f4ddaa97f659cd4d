in vec4 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec2 uTurn; // the clouds' turn: its cosine and sine
layout(location = 0) out vec4 fragColor;
// Two octaves of cloud noise in one tiling texture: one lookup a pixel.
uniform sampler2D uClouds;
void main() {
    vec3 dir = normalize(vRay.xyz / vRay.w);
    float up = dir.y;
    vec3 c;
    if (up >= 0.0) {
        c = mix(uHorizon, uZenith, pow(up, 0.6));
        vec2 q = dir.xz / (up + 0.12);
        q = vec2(uTurn.x * q.x - uTurn.y * q.y, uTurn.y * q.x + uTurn.x * q.y) * 1.4;
        float n = texture(uClouds, q * 0.11).r;
        float cloud = smoothstep(0.52, 0.78, n) * smoothstep(0.0, 0.15, up);
        c = mix(c, vec3(1.0), cloud * 0.85);
    } else {
        c = mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
    }
    // The sun's disc and glow, sun^600 and sun^12, by squaring: a power per pixel costs a
    // logarithm and an exponential.
    float s = max(dot(dir, -uSunDir), 0.0);
    float s4 = s * s;
    s4 *= s4;
    float s8 = s4 * s4, s16 = s8 * s8, s64 = s16 * s16;
    s64 *= s64;
    float s512 = s64 * s64;
    s512 *= s512;
    s512 *= s512;
    c += vec3(1.0, 0.9, 0.7) * (s512 * s64 * s16 * s8 * 2.0 + s8 * s4 * 0.25);
    fragColor = vec4(c, 1.0);
}
