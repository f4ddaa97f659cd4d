#include "ads/AdsTypes.h"

#include "ads/GoogleAdMobController.h"
#include "ads/ISAds.h"
#include "ads/RemoteValues.h"

namespace fl {
namespace {

// Scene-set fields whose C++ type the schema has no kind for.
void addSquareBannerPos(ClassInfo& info) {
    FieldInfo f;
    f.name = "squareBannerPos";
    f.kind = FieldKind::Int; // the enumeration's number; any other number means bottom-left
    f.get = [](Component& c) -> FieldValue {
        return static_cast<int>(static_cast<GoogleAdMobController&>(c).squareBannerPos);
    };
    f.set = [](Component& c, const FieldValue& v) {
        static_cast<GoogleAdMobController&>(c).squareBannerPos =
            static_cast<SquareBannerPosition>(std::get<int>(v));
    };
    info.fields.push_back(std::move(f));
}

void addAppKey(ClassInfo& info) {
    FieldInfo f;
    f.name = "appKey";
    f.kind = FieldKind::String; // left out of the scene: unset
    f.get = [](Component& c) -> FieldValue { return static_cast<ISAds&>(c).appKey.value_or(""); };
    f.set = [](Component& c, const FieldValue& v) {
        static_cast<ISAds&>(c).appKey = std::get<std::string>(v);
    };
    info.fields.push_back(std::move(f));
}

} // namespace

void registerAdsTypes() {
    auto& registry = ClassRegistry::instance();
    if (registry.find("RemoteValues")) return; // registered once per process
    registry.add<RemoteValues>("RemoteValues");
    addSquareBannerPos(registry.add<GoogleAdMobController>("GoogleAdMobController"));
    addAppKey(registry.add<ISAds>("ISAds"));
}

} // namespace fl
