#include "game/presentation/vehiclesoundmanager.h"

#include "platform/audio/AudioSource.h"

namespace fl {

void vehiclesoundmanager::describe(Schema<vehiclesoundmanager>&) {}

namespace {
void gather(const SceneObject& o, List<Ref<AudioSource>>& out) {
    for (const auto& c : o.components())
        if (auto* s = dynamic_cast<AudioSource*>(c.get())) out.push_back(Ref<AudioSource>(s));
    for (const SceneObject* child : o.children()) gather(*child, out);
}
} // namespace

void vehiclesoundmanager::onStart() {
    audioS.clear();
    gather(object(), audioS); // inactive children too: the siren is switched on later
}

} // namespace fl
