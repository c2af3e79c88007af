// LoadingScript: the boot of every launch. Starts the services, writes the profile defaults, loads
// the first level scene in the background and plays the two-second splash meanwhile.
#pragma once

#include "boot/game.h"
#include "platform/render/image.h"
#include "platform/render/text.h"

#include <vector>

namespace game {

class LoadingScript final : public Behaviour {
public:
    static inline Ref<LoadingScript> me;
    Ref<SceneObject> ad_object;
    Ref<SceneObject> rocket;
    std::vector<Ref<SceneObject>> stars;
    std::vector<Ref<Image>> fadeImages;
    std::vector<Ref<Text>> fadeTexts;

    static constexpr auto fields = std::tuple{
        field("ad_object", &LoadingScript::ad_object), field("rocket", &LoadingScript::rocket),
        field("stars", &LoadingScript::stars), field("fadeImages", &LoadingScript::fadeImages),
        field("fadeTexts", &LoadingScript::fadeTexts)};

    void onCreate() override;
    void onFirstFrame() override;

    Routine Fly(float i);
    static void MyOnRemoteConfigsUpdateFunction();

private:
    const services::MobileApp* app = nullptr;
};

} // namespace game
