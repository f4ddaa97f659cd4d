/*
 * Draws a world's interface by sorting each visible element by its concrete type to a method for
 * that kind, which converts its canvas rect to window pixels and emits ImGui primitives. Pictures
 * pass through sprite and writing through text, so tinting, nine-slicing, fitting and centring
 * each live in one place. A slider that has an Image on its object is painted by two methods:
 * image lays down a dark track and slider repaints the filled part at full colour. The scratch
 * buffers are members reused from call to call, so one painter cannot serve two paints at once.
 * Clip rects are pushed and popped in pairs, nested inside the canvas clip that paint sets.
 */
#include "platform/uidraw/UiPainter.h"

#include "platform/adnetworks/AdScreen.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/Polyline.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "platform/uidraw/AdLayout.h"
#include "platform/uidraw/TextFit.h"
#include "platform/uidraw/UiAssets.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace fl {

namespace {

// NaN is turned into 0 first because std::clamp lets it through, and converting it to an integer
// channel is undefined. Shade is applied after the clamp and leaves alpha alone: a red of 1.5 at
// shade 0.75 gives 0.75, where shading first would give full red.
ImU32 colour(glm::vec4 c, float alphaScale = 1, float shade = 1) {
    auto ch = [](float v) { return std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f); };
    return ImGui::ColorConvertFloat4ToU32(ImVec4(ch(c.r) * shade, ch(c.g) * shade, ch(c.b) * shade,
                                                 ch(c.a) * std::clamp(alphaScale, 0.0f, 1.0f)));
}

// Clockwise on screen, in radians: the roll of the object's rotation (the canvas's y points down).
float turnOf(const UiElement& e) {
    // Rolls the x axis and reads its angle in the xy plane. A quarter turn counter-clockwise takes
    // (1,0,0) to (0,1,0), so atan2 gives pi/2 and the result is -pi/2.
    const glm::vec3 x = e.object().rotation() * glm::vec3(1, 0, 0);
    return -std::atan2(x.y, x.x);
}

// Takes the cosine and sine ready made so the four corners of a quad share them. With y pointing
// down, a positive angle turns clockwise: for cs 0 and sn 1, a point one pixel right of c lands
// one pixel below it.
ImVec2 rotate(ImVec2 p, ImVec2 c, float cs, float sn) {
    const float dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}

// Read at each use, not cached, because the texture id changes when the atlas is rebuilt and
// uploaded again.
ImTextureID atlasTexture() {
    return ImGui::GetIO().Fonts->TexID;
}

} // namespace

void UiPainter::paint(World& world, ImDrawList* draw, const CanvasViewport& view) {
    // Reset before the early return, so a paint that draws nothing also reports no placeholders.
    placeholders_ = 0;
    if (!draw || view.scale <= 0) return;
    const glm::vec4 canvas = view.canvasInWindow();
    draw->PushClipRect({canvas.x, canvas.y}, {canvas.z, canvas.w}, true);
    if (const UiSystem* ui = world.service<UiSystem>()) {
        ui->forEachVisible([&](UiElement& e) {
            // The first matching type wins, and an element of a type not in this chain draws
            // nothing itself. A Button shows only through the shade that image() gives the Image
            // on the same object.
            if (auto* i = dynamic_cast<Image*>(&e))
                image(*i, draw, view);
            else if (auto* l = dynamic_cast<Label*>(&e))
                label(*l, draw, view);
            else if (auto* s = dynamic_cast<Slider*>(&e))
                slider(*s, draw, view);
            else if (auto* b = dynamic_cast<ScrollBar*>(&e))
                scrollBar(*b, draw, view);
            else if (auto* f = dynamic_cast<InputField*>(&e))
                inputField(*f, draw, view);
            else if (auto* p = dynamic_cast<Polyline*>(&e))
                polyline(*p, draw, view);
        });
    }
    ads(world, draw, view);
    draw->PopClipRect();
}

void UiPainter::polyline(const Polyline& e, ImDrawList* d, const CanvasViewport& v) {
    const float alpha = e.renderAlpha();
    if (e.points.size() < 2 || alpha <= 0) return;
    // Points are offsets from the object's position; its rotation and scale are not applied.
    const glm::vec3 at = e.object().position();
    lineBuffer_.clear();
    for (const glm::vec2 p : e.points) {
        const glm::vec2 w = v.toWindow({p.x + at.x, p.y + at.y});
        lineBuffer_.push_back({w.x, w.y});
    }
    const int n = static_cast<int>(lineBuffer_.size());
    // The filled form relies on the points outlining a convex shape. The line form stays open, and
    // is at least one pixel thick: a width of 2 at scale 0.25 would be 0.5 and is raised to 1.
    if (e.filled)
        d->AddConvexPolyFilled(lineBuffer_.data(), n, colour(e.color, alpha));
    else
        d->AddPolyline(lineBuffer_.data(), n, colour(e.color, alpha), ImDrawFlags_None,
                       std::max(1.0f, e.width * v.scale));
}

void UiPainter::placeholder(ImVec2 a, ImVec2 b, ImDrawList* d) {
    ++placeholders_;
    d->AddRectFilled(a, b, kPlaceholder);
    d->AddLine(a, b, IM_COL32(40, 0, 40, 255), 2);
    d->AddLine({a.x, b.y}, {b.x, a.y}, IM_COL32(40, 0, 40, 255), 2);
}

void UiPainter::sprite(const std::string& name, ImVec2 a, ImVec2 b, ImU32 col, float turn,
                       ImDrawList* d, float scale) {
    // Tiny angles left by float rounding count as upright, so such sprites still reach the
    // nine-slice path below.
    const bool turned = std::abs(turn) > 1e-4f;
    const ImVec2 c{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    const float cs = std::cos(turn), sn = std::sin(turn);
    if (name.empty()) { // no sprite: a plain tinted rectangle
        if (!turned)
            d->AddRectFilled(a, b, col);
        else
            d->AddQuadFilled(rotate(a, c, cs, sn), rotate({b.x, a.y}, c, cs, sn),
                             rotate(b, c, cs, sn), rotate({a.x, b.y}, c, cs, sn), col);
        return;
    }
    const UiAssets::Sprite* s = assets_.sprite(name);
    if (!s) {
        // insert().second is true only the first time, so a missing name is logged once per
        // painter and not every frame. If the atlas did not load, the name is neither logged nor
        // remembered.
        if (assets_.spritesLoaded() && reported_.insert(name).second)
            Log::error("ui: no sprite \"" + name + "\" in " + assets_.atlasFile().string() +
                       "; drawn as a placeholder");
        placeholder(a, b, d);
        return;
    }
    const ImTextureID tex = atlasTexture();
    // A turned sprite is stretched whole, without regard to its border. Corners and texture
    // coordinates both run clockwise from the top left and must keep matching order.
    if (turned) {
        d->AddImageQuad(tex, rotate(a, c, cs, sn), rotate({b.x, a.y}, c, cs, sn),
                        rotate(b, c, cs, sn), rotate({a.x, b.y}, c, cs, sn), s->uv0,
                        {s->uv1.x, s->uv0.y}, s->uv1, {s->uv0.x, s->uv1.y}, col);
        return;
    }
    if (s->border <= 0) {
        d->AddImage(tex, a, b, s->uv0, s->uv1, col);
        return;
    }
    // Nine slices: the corners keep their size (scaled with the canvas), the edges and the
    // middle stretch.
    const float bx = std::min(s->border * scale, (b.x - a.x) * 0.5f);
    // Capped at half the target so opposite corners never overlap. A border of 20 at scale 1 on a
    // target 30 high gives 15, leaving a middle row of no height.
    const float by = std::min(s->border * scale, (b.y - a.y) * 0.5f);
    // The border as a share of the sprite's span in the atlas: 16 pixels of a 64-pixel sprite is a
    // quarter. It is not reduced by the cap above, so on small targets corners are squeezed, not
    // cut off.
    const float ux = (s->uv1.x - s->uv0.x) * s->border / s->size.x;
    const float uy = (s->uv1.y - s->uv0.y) * s->border / s->size.y;
    const float xs[4] = {a.x, a.x + bx, b.x - bx, b.x};
    const float ys[4] = {a.y, a.y + by, b.y - by, b.y};
    const float us[4] = {s->uv0.x, s->uv0.x + ux, s->uv1.x - ux, s->uv1.x};
    const float vs[4] = {s->uv0.y, s->uv0.y + uy, s->uv1.y - uy, s->uv1.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                d->AddImage(tex, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
                            {us[i + 1], vs[j + 1]}, col);
}

void UiPainter::image(const Image& e, ImDrawList* d, const CanvasViewport& v) {
    const float alpha = e.drawnAlpha();
    if (alpha <= 0 || e.fillAmount <= 0) return;
    float shade = 1;
    const SceneObject& o = e.object();
    // Not being interactable takes precedence over being pressed, and a disabled Button component
    // leaves the image unshaded.
    if (const Button* b = o.find<Button>(); b && b->enabled) {
        if (!b->isInteractable())
            shade = 0.55f;
        else if (b->pressed())
            shade = 0.75f;
    }
    if (const Slider* s = o.find<Slider>(); s && s->enabled) shade *= 0.35f; // the slider's track
    // Canvas rects hold x, y, width and height, while toWindowRect returns left, top, right and
    // bottom.
    const glm::vec4 r = v.toWindowRect(e.screenRect());
    const ImVec2 a{r.x, r.y}, b{r.z, r.w};
    const bool clipped = e.fillAmount < 1;
    // The fill cuts the picture from the right instead of squeezing it: a 200-pixel image at 0.25
    // shows its left 50 pixels.
    if (clipped) d->PushClipRect(a, {a.x + (b.x - a.x) * e.fillAmount, b.y}, true);
    sprite(e.sprite, a, b, colour({e.color.r, e.color.g, e.color.b, 1}, alpha, shade), turnOf(e), d,
           v.scale);
    if (clipped) d->PopClipRect();
}

void UiPainter::text(const std::string& s, glm::vec4 rect, float size, ImU32 col, ImDrawList* d,
                     const CanvasViewport& v) {
    ImFont* font = assets_.labelFont();
    if (!font || s.empty() || size <= 0) return;
    const glm::vec4 r = v.toWindowRect(rect);
    const float width = r.z - r.x;
    float px = size * v.scale;
    // Lines are centred one by one, at the size that fits the rect (TextFit).
    std::vector<std::string_view>& lines = lines_; // kept: no allocation per label and frame
    lines.clear();
    // The <= keeps an empty last line after a trailing newline, so "a\n" counts as two lines. The
    // views point into s and are valid only during this call.
    for (size_t at = 0; at <= s.size();) {
        size_t nl = s.find('\n', at);
        if (nl == std::string::npos) nl = s.size();
        lines.emplace_back(s.data() + at, nl - at);
        at = nl + 1;
    }
    // The callback measures one line's unwrapped width at a trial size, using the same font that
    // draws it.
    px = fittedTextSize(s, px, {width, r.w - r.y}, [&](std::string_view l, float at) {
        return font->CalcTextSizeA(at, FLT_MAX, 0, l.data(), l.data() + l.size()).x;
    });
    const float lineH = px;
    // Centres the whole block vertically: three 20-pixel lines about a middle of 100 start at 70.
    float y = (r.y + r.w) * 0.5f - lineH * static_cast<float>(lines.size()) * 0.5f;
    for (auto l : lines) {
        const float w = font->CalcTextSizeA(px, FLT_MAX, 0, l.data(), l.data() + l.size()).x;
        d->AddText(font, px, {(r.x + r.z) * 0.5f - w * 0.5f, y}, col, l.data(),
                   l.data() + l.size());
        y += lineH;
    }
}

void UiPainter::label(const Label& e, ImDrawList* d, const CanvasViewport& v) {
    // Used only for the early exit; colour() multiplies the two alphas again for the drawing.
    const float alpha = std::clamp(e.color.a, 0.0f, 1.0f) * e.renderAlpha();
    if (alpha <= 0) return;
    text(e.text, e.screenRect(), static_cast<float>(e.fontSize), colour(e.color, e.renderAlpha()),
         d, v);
}

void UiPainter::slider(const Slider& e, ImDrawList* d, const CanvasViewport& v) {
    const glm::vec4 r = v.toWindowRect(e.screenRect());
    const ImVec2 a{r.x, r.y}, b{r.z, r.w};
    const float t = e.normalizedValue();
    const float x = a.x + (b.x - a.x) * t;
    const Image* track = e.object().find<Image>();
    if (t > 0) {
        // The sprite is laid over the full rect and clipped at the value, so its nine-slice
        // corners line up with the track beneath at each value.
        d->PushClipRect(a, {x, b.y}, true);
        if (track && track->enabled)
            sprite(track->sprite, a, b,
                   colour({track->color.r, track->color.g, track->color.b, 1}, track->drawnAlpha()),
                   0, d, v.scale);
        else
            d->AddRectFilled(a, b, IM_COL32(80, 160, 240, 255));
        // Popped before the knob is drawn, since half of it lies beyond x.
        d->PopClipRect();
    }
    if (e.isInteractable()) {
        // The knob is wider than the bar is high: a 20-pixel bar gets a radius of 16, so it
        // reaches 6 pixels past each long edge.
        const float radius = (b.y - a.y) * 0.8f;
        d->AddCircleFilled({x, (a.y + b.y) * 0.5f}, radius, IM_COL32(245, 245, 250, 255));
        d->AddCircle({x, (a.y + b.y) * 0.5f}, radius, IM_COL32(40, 50, 70, 255), 0, 2);
    }
}

void UiPainter::scrollBar(const ScrollBar& e, ImDrawList* d, const CanvasViewport& v) {
    const glm::vec4 r = v.toWindowRect(e.screenRect());
    const float size = std::clamp(e.size, 0.0f, 1.0f), value = std::clamp(e.value, 0.0f, 1.0f);
    ImVec2 a{r.x, r.y}, b{r.z, r.w};
    if (e.vertical) {
        // The thumb travels only over the length it does not cover, so it stays inside the bar.
        // With length 200, size 0.25 and value 0.5 it starts at 75 and ends at 125; at value 1 it
        // ends at 200.
        const float len = b.y - a.y, top = a.y + (1 - size) * len * value;
        a.y = top;
        b.y = top + size * len;
    } else {
        const float len = b.x - a.x, left = a.x + (1 - size) * len * value;
        a.x = left;
        b.x = left + size * len;
    }
    const ImU32 col =
        e.isInteractable() ? IM_COL32(225, 230, 240, 235) : IM_COL32(150, 155, 165, 200);
    // Rounding by half the shorter side gives the thumb semicircular ends.
    d->AddRectFilled(a, b, col, std::min(b.x - a.x, b.y - a.y) * 0.5f);
}

void UiPainter::inputField(const InputField& e, ImDrawList* d, const CanvasViewport& v) {
    if (!e.focused()) return;
    const glm::vec4 r = v.toWindowRect(e.screenRect());
    d->AddRect({r.x, r.y}, {r.z, r.w}, IM_COL32(240, 140, 26, 255), 8 * v.scale, 0, 4 * v.scale);
    // The caret after the text, where the mirrored label centres it.
    const Label* l = e.textLabel.tryGet();
    ImFont* font = assets_.labelFont();
    // The caret blinks by the clock, shown for the first 0.6 of each second. The focus frame above
    // is already drawn and stays steady.
    if (!l || !font || std::fmod(ImGui::GetTime(), 1.0) > 0.6) return;
    const glm::vec4 lr = v.toWindowRect(l->screenRect());
    float px = static_cast<float>(l->fontSize) * v.scale;
    float w = font->CalcTextSizeA(px, FLT_MAX, 0, l->text.c_str()).x;
    // Text too wide for the label is shrunk in proportion: 400 pixels in a 200-pixel rect halves
    // px. The width is then measured anew, because the caret's place depends on it.
    if (w > lr.z - lr.x && w > 0) {
        px *= (lr.z - lr.x) / w;
        w = font->CalcTextSizeA(px, FLT_MAX, 0, l->text.c_str()).x;
    }
    const float x = (lr.x + lr.z) * 0.5f + w * 0.5f + 2 * v.scale;
    const float cy = (lr.y + lr.w) * 0.5f;
    d->AddLine({x, cy - px * 0.5f}, {x, cy + px * 0.5f}, colour(l->color), 3 * v.scale);
}

void UiPainter::ads(World& world, ImDrawList* d, const CanvasViewport& v) {
    const float small = 30;
    for (const AdLayout::Banner& b : AdLayout::banners(world, banners_)) {
        const glm::vec4 r = v.toWindowRect(b.rect);
        d->AddRectFilled({r.x, r.y}, {r.z, r.w}, IM_COL32(250, 250, 252, 255));
        // AddRect centres its stroke on the outline, so insetting by half the thickness keeps the
        // whole edge within the rect.
        const float edge = 3 * v.scale; // inside the banner's rect
        d->AddRect({r.x + edge / 2, r.y + edge / 2}, {r.z - edge / 2, r.w - edge / 2},
                   IM_COL32(60, 110, 200, 255), 0, 0, edge);
        text(b.label, b.rect, std::min(small, b.rect.w * 0.5f), IM_COL32(30, 40, 60, 255), d, v);
    }
    // Must come after the loop, which iterates over this storage.
    banners_.drop(); // the painter keeps no banner alive between frames
    AdScreen* screen = AdLayout::screen(world);
    const auto shown = screen ? screen->shownAd() : std::nullopt;
    if (!shown) return;
    const glm::vec4 all = v.toWindowRect(AdLayout::kCard);
    d->AddRectFilled({all.x, all.y}, {all.z, all.w}, IM_COL32(8, 10, 16, 240));
    // In canvas units, centred on (960, 540). The rows of text below are placed by fixed offsets
    // from its top, so leaving out an empty unit id moves none of the others.
    const glm::vec4 card{360, 170, 1200, 740};
    const glm::vec4 cr = v.toWindowRect(card);
    sprite("dialog", {cr.x, cr.y}, {cr.z, cr.w}, IM_COL32_WHITE, 0, d, v.scale);
    const ImU32 white = IM_COL32(245, 245, 250, 255), soft = IM_COL32(190, 196, 210, 255);
    text("Advertisement", {card.x, card.y + 60, card.z, 100}, 72, white, d, v);
    text(shown->network + " network - " + shown->format, {card.x, card.y + 240, card.z, 70}, 48,
         soft, d, v);
    if (!shown->unitId.empty())
        text(shown->unitId, {card.x, card.y + 330, card.z, 60}, 34, soft, d, v);
    text("Tap the advert to visit the advertiser", {card.x, card.y + 560, card.z, 60}, 36, soft, d,
         v);
    // The close control.
    const glm::vec4 x = v.toWindowRect(AdLayout::kClose);
    const ImVec2 c{(x.x + x.z) * 0.5f, (x.y + x.w) * 0.5f};
    // Each arm reaches 0.42 of the radius along both axes, so the cross ends about 0.59 of the way
    // out, inside the circle.
    const float rad = (x.z - x.x) * 0.5f, arm = rad * 0.42f;
    d->AddCircleFilled(c, rad, IM_COL32(245, 245, 250, 255));
    d->AddLine({c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, IM_COL32(20, 24, 32, 255),
               8 * v.scale);
    d->AddLine({c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}, IM_COL32(20, 24, 32, 255),
               8 * v.scale);
}

} // namespace fl
