/*
 * Draws an ImGui window through which a running world can be examined and changed: its scene tree,
 * the selected object's fields, preferences, log, frame figures and adverts. Each draw reads the
 * world afresh and writes back when a widget reports an edit, so little is kept between frames
 * beyond the selection, the log filter and the half-typed new preference. Clicking a node in the
 * tree sets the selection, which then leads through the object's components to their fields, each
 * shown by the kind its schema gives. It has to run between ImGui's NewFrame and Render.
 */
#include "platform/window/Inspector.h"

#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/adnetworks/SecondAdNetwork.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Schema.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/uidraw/AdLayout.h"

#include <cstdio>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <set>

namespace fl {

namespace {

// Text for a reference that may be null: a scene object gives its name, a component gives its
// object's name, a dot and its class, and anything else gives a question mark.
std::string nameOf(const Object* o) {
    if (!o) return "(none)";
    if (auto* so = dynamic_cast<const SceneObject*>(o)) return so->name();
    if (auto* c = dynamic_cast<const Component*>(o))
        return c->object().name() + "." + c->className();
    return "?";
}

// Strings are quoted so that the text \"5\" can be told from the number 5. An alternative not
// tested here gives empty text, so such a binding reads as target.op().
std::string argText(const OpArg& a) {
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&a)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", *f);
        return buf;
    }
    if (auto* s = std::get_if<std::string>(&a)) return "\"" + *s + "\"";
    return {};
}

// The choice is made at compile time, since a string or vector would not compile in the number
// branch. Floats 1 and 2.5 give [1, 2.5], and an empty list gives [].
template <class T> std::string join(const std::vector<T>& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ", ";
        if constexpr (std::is_same_v<T, std::string>)
            out += "\"" + v[i] + "\"";
        else if constexpr (std::is_same_v<T, glm::vec3>) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v[i].x, v[i].y, v[i].z);
            out += buf;
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v[i]));
            out += buf;
        }
    }
    return "[" + out + "]";
}

} // namespace

void Inspector::draw(const InspectorStats& stats, bool* open) {
    // Position and size apply only when ImGui has no earlier state for the window, so moving or
    // resizing it is not undone on the next frame.
    ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(560, 640), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector", open)) contents(stats);
    // ImGui requires End after each Begin, even when Begin returned false for a collapsed window.
    ImGui::End();
}

void Inspector::contents(const InspectorStats& stats) {
    ImGui::Text("scene \"%s\"   frame %llu   time %.2f s", world_.sceneName().c_str(),
                static_cast<unsigned long long>(world_.time().frameCount),
                static_cast<double>(world_.time().time));
    // A header returns true while it is open, so a closed section does no work that frame.
    if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) sceneTree();
    if (ImGui::CollapsingHeader("Selected object", ImGuiTreeNodeFlags_DefaultOpen)) selection();
    if (ImGui::CollapsingHeader("Preferences")) preferences();
    if (ImGui::CollapsingHeader("Log")) log();
    if (ImGui::CollapsingHeader("Frame", ImGuiTreeNodeFlags_DefaultOpen)) frame(stats);
    if (ImGui::CollapsingHeader("Adverts")) adverts();
    for (const Section& s : sections_)
        if (ImGui::CollapsingHeader(s.title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) s.draw();
}

void Inspector::sceneTree() {
    ImGui::BeginChild("tree", ImVec2(0, 220), true);
    // By index: a checkbox may activate objects whose hooks create others.
    const auto& all = world_.objects();
    // The size is read again on each turn, so objects created by a hook during the loop are
    // reached as well.
    for (size_t i = 0; i < all.size(); ++i) {
        SceneObject& o = *all[i];
        // Only roots start here; children are drawn by the recursion in node, and listing them
        // here too would show them twice.
        if (!o.parent() && !o.isTemplate() && !o.destroying()) node(o);
    }
    ImGui::EndChild();
}

// Draws one row and, if it is open, the rows below it. The object's address serves as ImGui id,
// because the labels are the same for each row and names may repeat.
void Inspector::node(SceneObject& o) {
    ImGui::PushID(&o);
    // The box shows the object's own switch, while the grey text shows the effective state: a
    // child that is switched on under an inactive parent is ticked but grey.
    bool active = o.activeSelf();
    if (ImGui::Checkbox("##active", &active)) o.setActive(active);
    ImGui::SameLine();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected() == &o) flags |= ImGuiTreeNodeFlags_Selected;
    // The same question decides the pop below, so nothing between the two may change the object's
    // activity, or ImGui's style stack would go out of balance.
    if (!o.activeInHierarchy())
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const bool opened = ImGui::TreeNodeEx("node", flags, "%s", o.name().c_str());
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only opens or closes the row; a click elsewhere on it selects the
    // object.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) select(&o);
    if (opened) {
        const std::vector<SceneObject*> children = o.children(); // a copy: hooks may change it
        for (SceneObject* c : children) node(*c);
        // TreePop belongs only to a node that returned true. Leaves count as open, so they come
        // through here with an empty child list.
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Inspector::selection() {
    SceneObject* o = selected();
    if (!o) {
        ImGui::TextDisabled("click an object of the scene");
        return;
    }
    // With the object as id, editing state such as a text cursor does not carry over to the same
    // widget when another object is selected.
    ImGui::PushID(o);
    std::string name = o->name();
    // The widget works on a copy and reports each change, so the object is renamed while the user
    // types.
    if (ImGui::InputText("name", &name)) o->setName(name);
    std::string tag = o->tag();
    if (ImGui::InputText("tag", &tag)) o->setTag(tag);
    bool active = o->activeSelf();
    if (ImGui::Checkbox("active", &active)) o->setActive(active);
    ImGui::SameLine();
    ImGui::Text("in hierarchy: %s%s", o->activeInHierarchy() ? "yes" : "no",
                o->persistent() ? "   persistent" : "");
    // The widgets edit three consecutive floats from x on, and dragging one axis writes the whole
    // vector back.
    glm::vec3 p = o->localPosition(), e = o->localEulerAngles(), s = o->localScale();
    if (ImGui::DragFloat3("position", &p.x, 0.1f)) o->setLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) o->setLocalEulerAngles(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) o->setLocalScale(s);
    // Walking by index and asking for the size each time holds up if an edit changes the component
    // list.
    for (size_t i = 0; i < o->components().size(); ++i) component(*o->components()[i]);
    ImGui::PopID();
}

void Inspector::component(Component& c) {
    ImGui::PushID(&c);
    if (ImGui::TreeNodeEx("component", ImGuiTreeNodeFlags_DefaultOpen, "%s",
                          c.className().c_str())) {
        if (auto* b = dynamic_cast<Behaviour*>(&c)) {
            bool on = b->enabled();
            if (ImGui::Checkbox("enabled", &on)) b->setEnabled(on);
        }
        std::set<std::string> seen;
        // Goes from the component's own class up through its bases. If both a class and its base
        // list a field of the same name, the derived one is met first and the other is skipped,
        // which also avoids two widgets with one ImGui id.
        for (const ClassInfo* info = c.classInfo(); info; info = info->base)
            for (const FieldInfo& f : info->fields)
                if (seen.insert(f.name).second) field(c, f);
        if (!c.classInfo()) ImGui::TextDisabled("not registered: no fields to show");
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// Shows one field with the widget for its kind. The value is fetched as a variant and std::get
// throws if it holds another type, so kind and getter must agree. Scalars, strings, vectors and
// colours can be edited and go back through the field's setter; lists, references and bindings are
// only displayed.
void Inspector::field(Component& c, const FieldInfo& f) {
    const char* label = f.name.c_str();
    FieldValue v = f.get(c);
    switch (f.kind) {
    case FieldKind::Bool: {
        bool x = std::get<bool>(v);
        if (ImGui::Checkbox(label, &x)) f.set(c, x);
        break;
    }
    case FieldKind::Int: {
        int x = std::get<int>(v);
        if (ImGui::DragInt(label, &x)) f.set(c, x);
        break;
    }
    case FieldKind::Float: {
        float x = std::get<float>(v);
        if (ImGui::DragFloat(label, &x, 0.01f)) f.set(c, x);
        break;
    }
    case FieldKind::String: {
        std::string x = std::get<std::string>(v);
        if (ImGui::InputText(label, &x)) f.set(c, x);
        break;
    }
    case FieldKind::Vec2: {
        glm::vec2 x = std::get<glm::vec2>(v);
        if (ImGui::DragFloat2(label, &x.x, 0.1f)) f.set(c, x);
        break;
    }
    case FieldKind::Vec3: {
        glm::vec3 x = std::get<glm::vec3>(v);
        if (ImGui::DragFloat3(label, &x.x, 0.1f)) f.set(c, x);
        break;
    }
    case FieldKind::Color: {
        glm::vec4 x = std::get<glm::vec4>(v);
        // The HDR flag lifts the upper limit of 1, so colours brighter than white can be entered.
        if (ImGui::ColorEdit4(label, &x.x, ImGuiColorEditFlags_Float | ImGuiColorEditFlags_HDR))
            f.set(c, x);
        break;
    }
    case FieldKind::IntList:
        ImGui::Text("%s: %s", label, join(std::get<std::vector<int>>(v)).c_str());
        break;
    case FieldKind::FloatList:
        ImGui::Text("%s: %s", label, join(std::get<std::vector<float>>(v)).c_str());
        break;
    case FieldKind::StringList:
        ImGui::Text("%s: %s", label, join(std::get<std::vector<std::string>>(v)).c_str());
        break;
    case FieldKind::Vec3List:
        ImGui::Text("%s: %s", label, join(std::get<std::vector<glm::vec3>>(v)).c_str());
        break;
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
        Object* target = std::get<Object*>(v);
        ImGui::Text("%s: %s", label, nameOf(target).c_str());
        SceneObject* so = dynamic_cast<SceneObject*>(target);
        // A component reference leads to the object that owns it, since the selection holds scene
        // objects. A null target leaves so null and no button is drawn.
        if (!so)
            if (auto* comp = dynamic_cast<Component*>(target)) so = &comp->object();
        if (so) {
            ImGui::SameLine();
            // Each reference field has a button labelled select; the field's name keeps their ids
            // apart.
            ImGui::PushID(label);
            if (ImGui::SmallButton("select")) select(so);
            ImGui::PopID();
        }
        break;
    }
    case FieldKind::ObjectRefList:
    case FieldKind::ComponentRefList: {
        const auto& list = std::get<std::vector<Object*>>(v);
        // The label is the id and the count only part of the visible text, so the node stays open
        // when the list grows or shrinks.
        if (ImGui::TreeNode(label, "%s (%zu)", label, list.size())) {
            for (size_t i = 0; i < list.size(); ++i)
                ImGui::BulletText("%zu: %s", i, nameOf(list[i]).c_str());
            ImGui::TreePop();
        }
        break;
    }
    case FieldKind::Bindings: {
        const auto& list = std::get<std::vector<Binding>>(v);
        if (ImGui::TreeNode(label, "%s (%zu)", label, list.size())) {
            for (const Binding& b : list)
                ImGui::BulletText("%s.%s(%s)", nameOf(b.target.tryGet()).c_str(), b.op.c_str(),
                                  argText(b.arg).c_str());
            ImGui::TreePop();
        }
        break;
    }
    }
}

void Inspector::preferences() {
    PrefStore* prefs = world_.service<PrefStore>();
    if (!prefs) {
        ImGui::TextDisabled("no preference store in this world");
        return;
    }
    // EndTable may be called only if BeginTable returned true, which it does not when the table is
    // scrolled out of view.
    if (ImGui::BeginTable("prefs", 3,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY,
                          ImVec2(0, 240))) {
        ImGui::TableSetupColumn("key");
        ImGui::TableSetupColumn("kind", ImGuiTableColumnFlags_WidthFixed, 50);
        ImGui::TableSetupColumn("value");
        ImGui::TableHeadersRow();
        for (const auto& [key, value] : prefs->entries()) {
            // The value widgets share one hidden label, so the key has to tell them apart.
            ImGui::PushID(key.c_str());
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(key.c_str());
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(-FLT_MIN);
            // The stored type picks the widget and the setter, so editing a value here keeps its
            // type.
            if (auto* i = std::get_if<int>(&value)) {
                ImGui::TextUnformatted("int");
                ImGui::TableNextColumn();
                int x = *i;
                // A width of -FLT_MIN stretches the widget to the right edge of its cell.
                ImGui::SetNextItemWidth(-FLT_MIN);
                if (ImGui::InputInt("##v", &x)) prefs->setInt(key, x);
            } else if (auto* f = std::get_if<float>(&value)) {
                ImGui::TextUnformatted("float");
                ImGui::TableNextColumn();
                float x = *f;
                ImGui::SetNextItemWidth(-FLT_MIN);
                // Steps of 0 leave out the plus and minus buttons.
                if (ImGui::InputFloat("##v", &x, 0, 0, "%g")) prefs->setFloat(key, x);
            } else {
                ImGui::TextUnformatted("string");
                ImGui::TableNextColumn();
                std::string x = std::get<std::string>(value);
                ImGui::SetNextItemWidth(-FLT_MIN);
                if (ImGui::InputText("##v", &x)) prefs->setString(key, x);
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // A key of one's own.
    ImGui::SetNextItemWidth(160);
    ImGui::InputText("##newkey", &newKey_);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    // The position in this list is the kind setPreference expects: 0 int, 1 float, 2 string. The
    // two must change together.
    ImGui::Combo("##newkind", &newKind_, "int\0float\0string\0");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120);
    ImGui::InputText("##newvalue", &newValue_);
    ImGui::SameLine();
    // The button is tested first so that it is drawn even while the key is empty; swapping the
    // operands would make it vanish.
    if (ImGui::Button("set") && !newKey_.empty()) {
        if (!setPreference(*prefs, newKey_, newKind_, newValue_))
            Log::info("inspector: \"" + newValue_ + "\" is not a " +
                      (newKind_ == 0 ? "whole number" : "number"));
    }
}

// Converts the text to the chosen kind and stores it, or returns false without storing when a
// number does not parse. For text that is no number, or one out of range, the standard conversions
// throw, and the catch turns that into false.
bool Inspector::setPreference(PrefStore& prefs, const std::string& key, int kind,
                              const std::string& value) {
    try {
        size_t used = 0;
        if (kind == 0) {
            const int v = std::stoi(value, &used);
            // stoi stops at the first character it cannot use, so the whole text must have been
            // consumed: 12abc gives 12 with used = 2 of 5 characters and is refused, as is 1.5 for
            // an int.
            if (used != value.size()) return false;
            prefs.setInt(key, v);
        } else if (kind == 1) {
            const float v = std::stof(value, &used);
            if (used != value.size()) return false;
            prefs.setFloat(key, v);
        } else {
            prefs.setString(key, value);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Inspector::log() {
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##filter", "filter", logFilter_, sizeof logFilter_);
    ImGui::BeginChild("log", ImVec2(0, 220), true, ImGuiWindowFlags_HorizontalScrollbar);
    // Works on its own copy of the lines, so anything logged while this list is drawn does not
    // disturb the loop.
    const std::deque<std::string> lines = Log::lines();
    // Only the last kLogLines lines are considered, and the filter looks within those. The
    // comparison keeps the unsigned subtraction from wrapping when there are fewer.
    const size_t from = lines.size() > kLogLines ? lines.size() - kLogLines : 0;
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (logFilter_[0] && l.find(logFilter_) == std::string::npos) continue;
        // Searching backwards from position 0 can match only at the start, so a line that mentions
        // error: further on is not coloured.
        const bool error = l.rfind("error:", 0) == 0;
        if (error) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.45f, 0.4f, 1));
        ImGui::TextUnformatted(l.c_str());
        if (error) ImGui::PopStyleColor();
    }
    // Follows new lines only while the view is already at the bottom; once the user scrolls up, it
    // stays where it is.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1);
    ImGui::EndChild();
}

void Inspector::frame(const InspectorStats& s) {
    ImGui::Text("frame %.2f ms   median %.2f ms   95th %.2f ms   %.0f fps", s.frameMs, s.p50Ms,
                s.p95Ms, s.fps);
    ImGui::Text("draw calls %d   triangles %d   window %dx%d", s.drawCalls, s.triangles, s.width,
                s.height);
    float scale = world_.time().timeScale;
    // The world's scale is written only on a change made here, so a value set by the game is
    // otherwise displayed and left alone.
    if (ImGui::DragFloat("time scale", &scale, 0.01f, 0, 4)) world_.setTimeScale(scale);
}

// Without an advert screen nothing else in the section is drawn. The buttons for closing and
// tapping appear only while an advert is shown, and those for failing a fill only for networks
// this world has.
void Inspector::adverts() {
    AdScreen* screen = AdLayout::screen(world_);
    if (!screen) {
        ImGui::TextDisabled("no ad networks in this world");
        return;
    }
    if (auto shown = screen->shownAd()) {
        ImGui::Text("on screen: %s network, %s %s", shown->network.c_str(), shown->format.c_str(),
                    shown->unitId.c_str());
        if (ImGui::Button("close the advert")) closeAdvert();
        ImGui::SameLine();
        if (ImGui::Button("tap the advert")) screen->clickShownAd();
    } else {
        ImGui::TextDisabled("no full-screen advert on screen");
    }
    bool autoClose = screen->autoClose();
    if (ImGui::Checkbox("adverts close by themselves", &autoClose)) screen->setAutoClose(autoClose);
    if (world_.service<MainAdNetwork>()) {
        if (ImGui::Button("main network: fail the next fill")) failNextFill("main");
    }
    if (world_.service<SecondAdNetwork>()) {
        if (ImGui::Button("second network: fail the next fill")) failNextFill("second");
    }
    for (const AdLayout::Banner& b : AdLayout::banners(world_))
        ImGui::BulletText("%s at %.0f, %.0f (%.0f x %.0f)", b.label.c_str(), b.rect.x, b.rect.y,
                          b.rect.z, b.rect.w);
}

// The null test comes first, so a world without an advert screen gives false; otherwise the answer
// is the screen's own.
bool Inspector::closeAdvert() {
    AdScreen* screen = AdLayout::screen(world_);
    return screen && screen->closeShownAd();
}

// Accepts exactly main or second. Any other name, or a network this world does not have, returns
// false and logs nothing.
bool Inspector::failNextFill(std::string_view network) {
    if (network == "main") {
        if (auto* main = world_.service<MainAdNetwork>()) {
            main->failNextFill();
            Log::info("inspector: the main network's next fill fails");
            return true;
        }
    } else if (network == "second") {
        if (auto* second = world_.service<SecondAdNetwork>()) {
            second->failNextFill();
            Log::info("inspector: the second network's next fill fails");
            return true;
        }
    }
    return false;
}

} // namespace fl
