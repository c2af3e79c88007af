/*
 * Fades by starting a batch of routines at once, each waiting out its own delay and then writing
 * one fixed alpha. The last of each batch finishes the job: ImageFader switches the splash canvas
 * off, NoThanksFader switches the collider on.
 */
#include "ui/image_fader.h"

#include "level/camera_object.h"
#include "platform/physics/box_collider.h"
#include "platform/render/image.h"

namespace game {

void ImageFader::onFirstFrame() {
    for (int i = 0; i < 25; ++i) startRoutine(FadeOut(static_cast<float>(i)));
}

Routine ImageFader::FadeOut(float i) {
    co_await seconds(i * 0.01);
    // Step 0 gives 0.96; step 24, after 0.24 s, gives 0.
    if (Image* img = object().getBehaviour<Image>()) img->color.a = (24 - i) / 25;
    if (i > 23.5f)
        if (CAMERA_OBJECT* scr = CAMERA_OBJECT::current(); scr && scr->splashCanvas) scr->splashCanvas->setActive(false);
}

void NoThanksFader::onCreate() {
    txt = object().getBehaviour<Text>();
    if (txt) txt->color = Color{1, 1, 1, 0};
    if (BoxCollider* box = object().getBehaviour<BoxCollider>()) box->setEnabled(false);
    for (int i = 0; i < 10; ++i) startRoutine(Fade(static_cast<float>(i)));
}

Routine NoThanksFader::Fade(float i) {
    co_await seconds(1 + 0.05 * i);
    // Alpha is 0.1 after one second and 1 at step 9, after 1.45 s.
    if (txt) txt->color = Color{1, 1, 1, (i + 1) / 10};
    if (i > 8.5f)
        if (BoxCollider* box = object().getBehaviour<BoxCollider>()) box->setEnabled(true);
}

} // namespace game
