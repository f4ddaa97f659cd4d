#pragma once
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/MeshData.h"

#include <memory>
#include <string>

namespace fl {
template <class T> class Schema;

// Makes its object visible in the window: a mesh drawn with a material at the object's transform.
// Headless runs keep it as data only; nothing in the game depends on it being drawn.
//
// `mesh` is a primitive ("box", "cylinder", "sphere", "capsule", "plane", "cone"; unit sized,
// centred on the origin, the plane facing +Y), a model ("model:NAME.gltf", a file under
// assets/models), or empty when the mesh is built at run time and handed over in `generated`
// (the window takes it once it is on the GPU, leaving the pointer empty; headless it stays).
// `size` and `offset` scale and move the mesh inside the object without touching its children.
// A model keeps the measures it was made in (metres): `size` scales it (1 draws it as built) and
// `offset` moves it, as for a primitive. `color` tints the model's own colours.
class MeshRenderer : public Component, public Material {
  public:
    std::string mesh = "box";
    glm::vec3 size{1, 1, 1};
    glm::vec3 offset{0, 0, 0};
    bool castShadows = true;
    float emission = 0; // 0 lit by the scene's lights only .. 1 glows at its full colour (a marker)
    std::shared_ptr<const MeshData> generated;
    // How a model's wheels stand, in degrees: rolled about their axles, and the front ones turned
    // about the vertical (positive to the right). Not scene data: what drives the vehicle's look
    // sets them each frame.
    float wheelSpin = 0;
    float wheelSteer = 0;

    // The object's own material (scene data sets its `color` and `texture`). Every renderer owns
    // its material, so changing it (a scrolling texture offset) shows on this object only.
    Material& material() { return *this; }
    const Material& material() const { return *this; }
    Material& instanceMaterial() { return *this; }

    static void describe(Schema<MeshRenderer>& s);
};

} // namespace fl
