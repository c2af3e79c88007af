// The shop in miniature on the level scene: two tabs of nine slots built as the level scene
// builds them (frame, icon with the ad badge, unlock effect), the buy and bonus buttons, the tab
// buttons and a driver preview, on a profile with the boot defaults.
#pragma once

#include "boot/profile_defaults.h"
#include "economy/shop_button.h"
#include "economy/shop_controller.h"
#include "economy/shop_slot.h"
#include "economy/shop_tab.h"
#include "level/level_fixture.h"
#include "platform/render/builtin_art.h"
#include "platform/render/image.h"
#include "platform/render/text.h"
#include "ui/button_impact.h"

namespace game::test {

// One of the shop's built-in looks; the same sprite on every call.
inline std::shared_ptr<sm::Sprite> look(const char* name) {
    // A name with no built-in sprite fails the test through EXPECT_TRUE but does not stop it, and
    // the null pointer is still returned.
    auto s = sm::makeBuiltinSprite(name);
    EXPECT_TRUE(s) << name;
    return s;
}

// The constructor builds the whole shop, so a test can begin with taps. Child order is part of the
// contract: the accessors below and several tests find slots, icons, badges and figures by child
// index alone.
struct ShopScene : LevelScene {
    sm::SceneObject* shop = nullptr;
    sm::SceneObject* colourSlots = nullptr;
    sm::SceneObject* skinSlots = nullptr;
    sm::SceneObject* figures = nullptr;
    ShopButton* buy = nullptr;
    ShopButton* bonus = nullptr;
    ShopTab* colourTab = nullptr;
    ShopTab* skinTab = nullptr;

    explicit ShopScene(int money = 0) : LevelScene(2, false) {
        // The defaults go in first and the balance after them, so the argument decides the money
        // whatever the defaults write.
        ProfileDefaults::Write(1700000000);
        store.setInt("money", money);
        shop = engine->createObject("shop_canvas");
        // The panel stays inactive until every key, sprite and cross reference below is set, and
        // is switched on just before the first frame. Activating it earlier would put half-wired
        // behaviours on show.
        shop->setActive(false);
        figures = engine->createObject("Figures", &shop->transform());
        // Figure i stands for skin i, so child(6) is the preview of skin 6.
        for (int i = 0; i < 9; ++i) engine->createObject("Skin" + std::to_string(i), &figures->transform());
        colourSlots = tab("ColourSlots", false);
        skinSlots = tab("SkinSlots", true);
        // Only one tab may be on show at the start; hiding the skins makes the colour tab the one
        // behind ShopController::me.
        skinSlots->setActive(false);
        buy = shopButton("Buy", true);
        bonus = shopButton("Bonus", false);
        colourTab = tabButton("ColoursTab", colourSlots, skinSlots);
        skinTab = tabButton("SkinsTab", skinSlots, colourSlots);
        // The tab buttons refer to each other, so both must exist before either link can be made.
        colourTab->anotherTab = &skinTab->object();
        skinTab->anotherTab = &colourTab->object();
        shop->setActive(true);
        engine->runFrame();
    }

    // The colour tab keeps the controller's own default keys, which the tests read as shop_item_
    // and shop_item_current; only the skin tab overrides them.
    sm::SceneObject* tab(const char* name, bool skins) {
        sm::SceneObject* c = engine->createObject(name, &shop->transform());
        auto* controller = c->addBehaviour<ShopController>();
        controller->skins = skins;
        if (skins) {
            controller->myKey = "skin_item_current";
            controller->mySlotKey = "skin_item_";
        }
        controller->unselectedLocked = look("frame_locked");
        controller->unselected = look("frame_owned");
        controller->selectedLocked = look("frame_highlight");
        controller->selected = look("frame_selected");
        controller->ragdollParent = figures;
        for (int i = 0; i < 9; ++i) {
            sm::SceneObject* s = engine->createObject("Slot" + std::to_string(i), &c->transform());
            s->addBehaviour<sm::Image>()->sprite = look("frame_locked");
            s->addBehaviour<ButtonImpact>();
            auto* slot = s->addBehaviour<ShopSlot>();
            slot->id = i;
            // The slots copy their keys from the controller, so the override above has to come
            // first.
            slot->myKey = controller->myKey;
            slot->mySlotKey = controller->mySlotKey;
            sm::SceneObject* icon = engine->createObject("Icon", &s->transform());
            // The badge hangs under the icon, so hiding the icon hides the badge too. Both start
            // inactive, which means one found active was switched on by the shop.
            sm::SceneObject* badge = engine->createObject("Badge", &icon->transform());
            badge->setActive(false);
            icon->setActive(false);
            engine->createObject("Effect", &s->transform())->setActive(false);
        }
        return c;
    }
    ShopButton* shopButton(const char* name, bool unlock) {
        sm::SceneObject* o = engine->createObject(name, &shop->transform());
        o->addBehaviour<sm::Image>()->sprite = look("button_green");
        o->addBehaviour<ButtonImpact>();
        auto* b = o->addBehaviour<ShopButton>();
        b->unlock = unlock;
        b->touchable = look("button_green");
        b->not_touchable = look("button_grey");
        return b;
    }
    ShopTab* tabButton(const char* name, sm::SceneObject* mine, sm::SceneObject* other) {
        sm::SceneObject* o = engine->createObject(name, &shop->transform());
        o->addBehaviour<sm::Image>();
        o->addBehaviour<ButtonImpact>();
        engine->createObject("Label", &o->transform())->addBehaviour<sm::Text>();
        auto* t = o->addBehaviour<ShopTab>();
        t->mySlots = mine;
        t->otherSlots = other;
        t->selected = look("tab_on");
        t->unselected = look("tab_off");
        return t;
    }

    ShopController& controller(sm::SceneObject* slots) const { return *slots->getBehaviour<ShopController>(); }
    // Slots were created in id order, so child i is the slot with id i; i must stay within 0 to 8.
    sm::SceneObject& slot(sm::SceneObject* slots, int i) const { return slots->transform().child(static_cast<size_t>(i)).object(); }
    sm::SceneObject& icon(sm::SceneObject* slots, int i) const { return slot(slots, i).transform().child(0).object(); }
    sm::SceneObject& badge(sm::SceneObject* slots, int i) const { return icon(slots, i).transform().child(0).object(); }
    const sm::Sprite* frame(sm::SceneObject* slots, int i) const { return slot(slots, i).getBehaviour<sm::Image>()->sprite.get(); }

    // A completed tap on a button, acted on in the next frame.
    void tap(sm::SceneObject& button) {
        button.getBehaviour<ButtonImpact>()->tap_completed = true;
        engine->runFrame();
    }
    // Lists the ids whose state is exactly 1, so an offered item (2) is left out. The ids come out
    // ascending, which set_difference in the tests relies on; a fresh profile gives {0} for
    // shop_item_.
    std::vector<int> owned(const char* prefix) const {
        std::vector<int> out;
        for (int i = 0; i < 9; ++i)
            if (store.getInt(prefix + std::to_string(i)) == 1) out.push_back(i);
        return out;
    }
};

} // namespace game::test
