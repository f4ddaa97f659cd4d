/*
 * Gives the scene tests components to name in JSON, a record of their hooks, and a folder for
 * scene files. The hooks add to one list shared by the whole process, so each test clears it
 * first. The classes must be registered before a scene that uses them is read.
 */
#include "SceneTestTypes.h"

#include "platform/core/SceneObject.h"

#include <fstream>

namespace fl::scenetest {

std::vector<std::string>& hooks() {
    static std::vector<std::string> h;
    return h;
}

void Probe::record(const char* hook) {
    // The hook "create" on the object "two" is recorded as "create two".
    hooks().push_back(std::string(hook) + " " + object().name());
}

Sequence Probe::Blink() {
    co_await nextFrame();
}

void Probe::describe(Schema<Probe>& s) {
    // The names given here are the ones scene files use for fields and for the "op" of a binding.
    s.field("flag", &Probe::flag)
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("label", &Probe::label)
        .field("size", &Probe::size)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("prices", &Probe::prices)
        .field("weights", &Probe::weights)
        .field("names", &Probe::names)
        .field("points", &Probe::points)
        .field("target", &Probe::target)
        .field("targets", &Probe::targets)
        .field("panel", &Probe::panel)
        .field("panels", &Probe::panels)
        .field("anyBehaviour", &Probe::anyBehaviour)
        .field("peer", &Probe::peer)
        .field("onClick", &Probe::onClick);
    s.op("Play", &Probe::Play)
        .op("Pick", &Probe::Pick)
        .op("Volume", &Probe::Volume)
        .op("Say", &Probe::Say)
        .sequence("Blink", &Probe::Blink);
}

void registerSceneTestTypes() {
    auto& r = ClassRegistry::instance();
    r.add<Panel>("Panel");
    r.add<FancyPanel, Panel>("FancyPanel");
    r.add<Probe>("Probe");
    r.add<LoudProbe, Probe>("LoudProbe");
}

TempAssets::TempAssets(const std::string& name) : tmp_("scene-" + name) {
    std::filesystem::create_directories(dir() / "scenes");
}

std::filesystem::path TempAssets::write(const std::string& fileName,
                                        const std::string& text) const {
    auto path = dir() / "scenes" / fileName;
    std::filesystem::create_directories(path.parent_path()); // parts/ and the like
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned. An existing file is replaced, which lets a test rewrite menu.json.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace fl::scenetest
