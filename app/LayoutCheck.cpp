/*
 * Finds faults in the interface's layout from the scene files alone: elements that an advert would
 * cover, texts that fit their box only at an unreadable size, and texts that run across an icon or
 * a neighbour. run() reads the scenes, gathers what they share in a Context (the loading ad's
 * position, a text measure, the icon names) and calls check() for each. check() sets the advert
 * rectangles from placements() against the element rectangles from elementsOf(). The two are
 * compared directly, so both must stay in the same canvas coordinates.
 */
#include "app/LayoutCheck.h"

#include "ads/GoogleAdMobController.h"
#include "platform/adnetworks/AdTypes.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/ComponentCatalog.h"
#include "platform/scene/SceneFile.h"
#include "platform/uidraw/AdLayout.h"
#include "platform/uidraw/TextFit.h"
#include "platform/uidraw/UiAssets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <imgui.h>
#include <map>
#include <sstream>

namespace fl {
namespace {

// placements() keeps its adverts in a map keyed by this, so the order here is also the order in
// which adverts are reported.
enum class Ad { TopBanner, BottomBanner, LoadingAd, SecondBanner };

// An advert a behaviour asks for, and whether only with the pause or on leaving the scene.
struct Asked {
    Ad ad;
    bool whilePaused = false;
};

// What each behaviour asks the ad facade for, anywhere in its operations and hooks (the facade
// calls in game/: GamePlayManager's start, UIManager's pause, resume and exits, the results
// screen's start and exits, the garage's and level selection's start and loader, the exit
// prompt). A class that starts asking for another advert belongs here too.
const std::map<std::string, std::vector<Asked>, std::less<>>& facadeCallers() {
    // Keyed by the component's class name as the registry gives it. The lookup is exact and does
    // not climb to base classes, so a derived class needs a row of its own.
    static const std::map<std::string, std::vector<Asked>, std::less<>> table = {
        {"GamePlayManager", {{Ad::TopBanner}}},
        // The bottom banner and the loading ad come with the pause menu and Home / Restart.
        {"UIManager", {{Ad::TopBanner}, {Ad::BottomBanner, true}, {Ad::LoadingAd, true}}},
        {"GameOver", {{Ad::BottomBanner}, {Ad::LoadingAd}}},
        {"RobotSelection", {{Ad::BottomBanner}, {Ad::LoadingAd}}},
        {"levelSelectionScript", {{Ad::BottomBanner}, {Ad::LoadingAd}}},
        {"MainMenu", {{Ad::LoadingAd}}},
    };
    return table;
}

// A control bound straight to an advert operation shows that advert too.
const Ad* boundAdvert(std::string_view cls, std::string_view op) {
    struct Row {
        const char* cls;
        const char* op;
        Ad ad;
    };
    // Static because the caller receives a pointer into this table.
    static const Row rows[] = {
        {"RemoteValues", "ShowBannerTop", Ad::TopBanner},
        {"RemoteValues", "ShowLoadingAd", Ad::LoadingAd},
        {"GoogleAdMobController", "RequestSquareBannerAd", Ad::LoadingAd},
        {"ISAds", "ShowIronSourceBanner", Ad::SecondBanner},
    };
    for (const Row& r : rows)
        if (cls == r.cls && op == r.op) return &r.ad;
    return nullptr;
}

using Field = Blueprint::Field;
using Comp = Blueprint::Part;
using Obj = Blueprint::Thing;

// Null when the part holds no such field; entries without field info are passed over.
const Field* fieldOf(const Comp& c, std::string_view name) {
    for (const Field& f : c.fields)
        if (f.info && f.info->name == name) return &f;
    return nullptr;
}

// The value must be held as exactly T: nothing is converted, so asking for a float where an int is
// stored gives the fallback, just as a missing field does.
template <class T> T valueOf(const Comp& c, std::string_view name, T fallback) {
    const Field* f = fieldOf(c, name);
    if (!f) return fallback;
    if (const T* v = std::get_if<T>(&f->value)) return *v;
    return fallback;
}

// The first controller in the scene decides. One that leaves the field out counts as TopLeft; the
// result is empty only when the scene has no controller, which lets the caller use a position from
// elsewhere.
std::optional<int> squareBannerPosOf(const SceneFile& scene) {
    for (const Obj& o : scene.blueprint().things)
        for (const Comp& c : o.parts)
            if (c.cls && c.cls->name == "GoogleAdMobController")
                return valueOf<int>(c, "squareBannerPos",
                                    static_cast<int>(SquareBannerPosition::TopLeft));
    return std::nullopt;
}

// The banners have fixed places and return from the switch. The loading ad leaves it, because its
// place has to be worked out from squareBannerPos first.
LayoutCheck::Placement placementOf(Ad ad, int squareBannerPos) {
    switch (ad) {
    case Ad::TopBanner:
        return {"the top banner", AdLayout::bannerRect(AdSize::banner(), AdPosition::Top)};
    case Ad::BottomBanner:
        return {"the bottom banner",
                AdLayout::bannerRect(AdSize::smartBanner(), AdPosition::Bottom)};
    case Ad::SecondBanner:
        return {"the second network's banner",
                AdLayout::bannerRect(AdSize::banner(), AdPosition::Bottom)};
    case Ad::LoadingAd:
        break;
    }
    const AdPosition at =
        GoogleAdMobController::squarePlacement(static_cast<SquareBannerPosition>(squareBannerPos));
    return {"the loading ad (squareBannerPos " + std::to_string(squareBannerPos) + ")",
            AdLayout::bannerRect(AdSize::mediumRectangle(), at, GoogleAdMobController::kCenterLeftX,
                                 GoogleAdMobController::kCenterLeftY)};
}

// An element of the interface as it first stands on the canvas.
struct Element {
    // Index into the blueprint's things, which check() uses to find parents and names.
    int object;
    // Points into the scene's blueprint, so an Element must not outlive its SceneFile.
    const Comp* comp;
    // x, y, width and height, with the object's position and scale already applied.
    glm::vec4 rect;
    bool isLabel;
};

// Shared edges count as inside, so a panel of exactly the same size still contains the text box.
bool contains(glm::vec4 outer, glm::vec4 inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.z <= outer.x + outer.z &&
           inner.y + inner.w <= outer.y + outer.w;
}

// Touching edges do not count. A box from x 0 to 100 and one starting at 100 overlap by 100 - 100
// = 0, which is no hit; one starting at 90 overlaps by 10.
bool intersects(glm::vec4 a, glm::vec4 b) {
    const float w = std::min(a.x + a.z, b.x + b.z) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.w, b.y + b.w) - std::max(a.y, b.y);
    return w > 0 && h > 0;
}

std::string rectText(glm::vec4 r) {
    std::ostringstream os;
    // Without the classic locale a global locale with digit grouping could turn 1080 into 1,080,
    // which would read as two numbers here.
    os.imbue(std::locale::classic());
    os << std::lround(r.x) << "," << std::lround(r.y) << " " << std::lround(r.z) << "x"
       << std::lround(r.w);
    return os.str();
}

std::string nameOf(const SceneFile& scene, int object) {
    const std::string& name = scene.blueprint().things[static_cast<size_t>(object)].name;
    const std::string& id = scene.idOf(static_cast<size_t>(object));
    // The id is added only where it differs from the name, to tell objects of the same name apart.
    return "\"" + name + "\"" + (name == id ? "" : " (" + id + ")");
}

// The world position and scale of each object, as SceneObject composes them.
struct Placed {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    // Set once the object is worked out, so a parent shared by many children is computed once.
    bool done = false;
};

// Fills out[i], parents first. The vector must already have one entry per object, since references
// into it are held and it is never grown here.
void place(const std::vector<Obj>& objects, std::vector<Placed>& out, int i, int depth = 0) {
    if (out[i].done) return;
    const Obj& o = objects[i];
    Placed p;
    const glm::quat local = o.rotation;
    // A chain of n objects has at most n - 1 parent links, so the depth limit is met only when the
    // links form a ring; the recursion then ends by treating that object as a root.
    if (o.parent >= 0 && depth < static_cast<int>(objects.size())) {
        place(objects, out, o.parent, depth + 1);
        const Placed& up = out[o.parent];
        // The parent's scale acts on the offset before its rotation. With an unrotated parent at x
        // 100 and scale 2, a child at x 10 lands at 100 + 2 * 10 = 120.
        p.position = up.position + up.rotation * (up.scale * o.position);
        p.rotation = up.rotation * local;
        p.scale = up.scale * o.scale;
    } else {
        p.position = o.position;
        p.rotation = local;
        p.scale = o.scale;
    }
    p.done = true;
    out[i] = p;
}

// Lists elements object by object, so the elements of one object stand next to each other; check()
// relies on that to report an object once per advert.
std::vector<Element> elementsOf(const SceneFile& scene, const ClassInfo& uiElement,
                                const ClassInfo& label) {
    const auto& objects = scene.blueprint().things;
    std::vector<Placed> placed(objects.size());
    std::vector<Element> out;
    for (size_t i = 0; i < objects.size(); ++i) {
        const Obj& o = objects[i];
        if (o.isTemplate) continue; // placed where the game puts a copy
        for (const Comp& c : o.parts) {
            if (!c.cls || !c.cls->isA(uiElement)) continue;
            // A part without a rect gets an empty one, which the size test below then drops.
            const glm::vec4 r = valueOf<glm::vec4>(c, "rect", glm::vec4(0));
            place(objects, placed, static_cast<int>(i));
            const Placed& p = placed[i];
            // A negative scale mirrors the element but must not give it a negative size.
            const glm::vec2 size(r.z * std::abs(p.scale.x), r.w * std::abs(p.scale.y));
            // The size is scaled about the middle of the unscaled box. A rect of 10,20 100x40 on
            // an object at the origin with scale 0.5 has its centre at 60,40 and becomes 35,30
            // 50x20.
            const glm::vec2 centre =
                glm::vec2(r.x + p.position.x, r.y + p.position.y) + glm::vec2(r.z, r.w) * 0.5f;
            const glm::vec4 rect{centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x,
                                 size.y};
            if (rect.z <= 0 || rect.w <= 0) continue;
            out.push_back({static_cast<int>(i), &c, rect, c.cls->isA(label)});
        }
    }
    return out;
}

std::string shortText(const std::string& text) {
    // Texts of up to 40 stay whole; a longer one keeps 37 and gains three dots, which makes 40
    // again.
    std::string t = text.size() > 40 ? text.substr(0, 37) + "..." : text;
    // Line breaks become spaces so that a message stays on one line.
    std::replace(t.begin(), t.end(), '\n', ' ');
    return "\"" + t + "\"";
}

} // namespace

std::vector<LayoutCheck::Placement> LayoutCheck::placements(const SceneFile& scene,
                                                            int squareBannerPos) {
    // Each advert once; it is a pause-time advert only if nothing asks for it while playing.
    std::map<Ad, bool> asked;
    // emplace leaves an existing entry alone, so the flag is then combined with "and". If
    // UIManager asks for the bottom banner with the pause (true) and GameOver asks for it outright
    // (false), the result is false and the banner counts during play too.
    auto ask = [&](Ad ad, bool whilePaused = false) {
        auto [it, fresh] = asked.emplace(ad, whilePaused);
        if (!fresh) it->second = it->second && whilePaused;
    };
    const auto& objects = scene.blueprint().things;
    for (const Obj& o : objects)
        for (const Comp& c : o.parts) {
            if (!c.cls) continue;
            if (auto it = facadeCallers().find(c.cls->name); it != facadeCallers().end())
                for (const Asked& a : it->second) ask(a.ad, a.whilePaused);
            for (const Field& f : c.fields)
                for (const auto& b : f.bindings) {
                    // A negative object index means the binding has no target in this scene to
                    // look up.
                    if (b.target.object < 0) continue;
                    const Obj& target = objects[b.target.object];
                    for (size_t k = 0; k < target.parts.size(); ++k) {
                        // A negative component index names no single part, so every part of the
                        // target object is tried.
                        if (b.target.component >= 0 && static_cast<int>(k) != b.target.component)
                            continue;
                        const ClassInfo* cls = target.parts[k].cls;
                        if (!cls) continue;
                        // Climbs the base classes, so an operation bound through a derived class
                        // is still matched to the row of the class it is listed under.
                        for (const ClassInfo* at = cls; at; at = at->base)
                            if (const Ad* ad = boundAdvert(at->name, b.op)) ask(*ad);
                    }
                }
        }
    // The scene's own controller goes before the position handed in from another scene.
    const int square = squareBannerPosOf(scene).value_or(squareBannerPos);
    std::vector<Placement> out;
    for (const auto& [ad, whilePaused] : asked) {
        out.push_back(placementOf(ad, square));
        out.back().whilePaused = whilePaused;
    }
    return out;
}

// Returns one message per fault, adverts first and then texts, or an empty list when nothing was
// found.
std::vector<std::string> LayoutCheck::check(const SceneFile& scene, const std::string& fileName,
                                            const Context& context) {
    const ClassRegistry& registry = ClassRegistry::instance();
    const ClassInfo* uiElement = registry.find("UiElement");
    const ClassInfo* label = registry.find("Label");
    const ClassInfo* image = registry.find("Image");
    // The classes must be registered before this runs: without these three nothing can be told
    // apart, and the list comes back empty.
    if (!uiElement || !label || !image) return {};
    const auto& objects = scene.blueprint().things;
    const std::vector<Element> elements = elementsOf(scene, *uiElement, *label);
    std::vector<std::string> out;

    // Adverts: one message per object and advert.
    for (const Placement& ad : placements(scene, context.squareBannerPos)) {
        // Remembers the object last reported for this advert. It is set only on a hit, so an
        // object whose first element is clear can still be reported for its second.
        int last = -1;
        for (const Element& e : elements) {
            if (e.object == last || valueOf<bool>(*e.comp, "decoration", false)) continue;
            // This mark excuses an element only from adverts that come with the pause; one that
            // also shows during play is still reported.
            if (ad.whilePaused && valueOf<bool>(*e.comp, "coveredWhenPaused", false)) continue;
            if (!intersects(e.rect, ad.rect)) continue;
            last = e.object;
            out.push_back(fileName + ": " + nameOf(scene, e.object) + " lies under " + ad.name +
                          ": its " + e.comp->cls->name + " takes " + rectText(e.rect) +
                          ", the advert " + rectText(ad.rect) +
                          "; move it clear, or mark it \"decoration\": true if a player needs "
                          "nothing from it");
        }
    }

    // Text: readable in its box, never across an icon, and clear of its neighbours (a frame or
    // panel round the whole box is no neighbour: it holds the text).
    // Same object, parent, child, or sibling under one parent (root objects are screens and
    // panels stacked over each other, not neighbours).
    auto related = [&](int a, int b) {
        const int pa = objects[a].parent, pb = objects[b].parent;
        return a == b || pa == b || pb == a || (pa == pb && pa >= 0);
    };
    for (const Element& l : elements) {
        if (!l.isLabel) continue;
        const std::string text = valueOf<std::string>(*l.comp, "text", "");
        const int fontSize = valueOf<int>(*l.comp, "fontSize", 36);
        const std::string who = fileName + ": " + nameOf(scene, l.object);
        // An empty label has nothing to measure, and without a font there is no measure, so the
        // size test is left out in both cases.
        if (!text.empty() && context.measure) {
            const float px = fittedTextSize(text, static_cast<float>(fontSize),
                                            {l.rect.z, l.rect.w}, context.measure);
            if (px < kReadable) {
                std::ostringstream os;
                os.imbue(std::locale::classic());
                // Rounds to one decimal: 13.27 becomes 132.7, then 133, then 13.3.
                os << who << ": its text " << shortText(text) << " fits its "
                   << std::lround(l.rect.z) << "x" << std::lround(l.rect.w) << " box only at "
                   << std::round(px * 10) / 10 << " px (readable: " << kReadable
                   << " px and more); give it a larger box, fewer words or lines";
                out.push_back(os.str());
            }
        }
        for (const Element& e : elements) {
            // Labels are compared with other kinds of element, never with each other or with
            // themselves.
            if (e.isLabel || !related(l.object, e.object) || !intersects(l.rect, e.rect)) continue;
            // An Image counts as an icon only if its sprite is in the icon set, so a picture used
            // as a panel background may lie behind text.
            const bool isIcon =
                e.comp->cls->isA(*image) &&
                context.iconSprites.count(valueOf<std::string>(*e.comp, "sprite", ""));
            // The icon test covers all related objects, the label's own included. The overlap test
            // after it covers siblings only, and lets pass an element that contains the whole text
            // box or is marked as decoration. An empty label over an icon sibling falls through to
            // that second test.
            if (isIcon && !text.empty())
                out.push_back(
                    who + ": its text " + shortText(text) + " is drawn across the icon \"" +
                    valueOf<std::string>(*e.comp, "sprite", "") + "\" of " +
                    nameOf(scene, e.object) + "; show the icon alone, or put the text beside it");
            else if (e.object != l.object && objects[e.object].parent == objects[l.object].parent &&
                     objects[e.object].parent >= 0 && !contains(e.rect, l.rect) &&
                     !valueOf<bool>(*e.comp, "decoration", false))
                out.push_back(who + ": its text box " + rectText(l.rect) + " overlaps " +
                              nameOf(scene, e.object) + " (" + e.comp->cls->name + " " +
                              rectText(e.rect) + ")");
        }
    }
    return out;
}

// Reads the scenes before checking any, because the loading ad's position may come from a scene
// later in the list than one that needs it.
std::vector<std::string> LayoutCheck::run(const std::filesystem::path& assetsDir) {
    ComponentCatalog catalog;
    std::vector<std::pair<std::string, SceneFile>> scenes;
    for (const auto& path : SceneFile::filesIn(assetsDir)) {
        std::string error;
        // A scene that cannot be read is left out, and the others are still checked.
        if (auto file = SceneFile::read(path, catalog, error))
            scenes.emplace_back(path.filename().string(), std::move(*file));
    }
    Context context;
    // The controller lives on a persistent object: its loading-ad position holds for every
    // scene after the one that makes it.
    for (const auto& [name, scene] : scenes)
        if (auto pos = squareBannerPosOf(scene)) {
            // The first scene in file order with a controller decides; with none the Context keeps
            // its default.
            context.squareBannerPos = *pos;
            break;
        }
    // The atlas and the assets must live until the last check() is done, because the measure below
    // keeps a bare pointer to the font.
    ImFontAtlas atlas;
    UiAssets assets;
    assets.load(atlas, assetsDir / "sprites");
    // Without a label font the measure stays empty, and check() skips the readable-size test.
    if (ImFont* font = assets.labelFont())
        context.measure = [font](std::string_view line, float px) {
            // No width limit and no wrapping, so x is the full width of the line. The end pointer
            // is passed because a string_view need not end in a null character.
            return font->CalcTextSizeA(px, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
        };
    for (const std::string& n : assets.iconNames()) context.iconSprites.insert(n);
    std::vector<std::string> out;
    for (const auto& [name, scene] : scenes) {
        auto problems = check(scene, name, context);
        out.insert(out.end(), problems.begin(), problems.end());
    }
    return out;
}

} // namespace fl
