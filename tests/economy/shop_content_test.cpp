// The level scenes' shop, wheel and ranking panels against the rules the code holds.
#include "economy/shop_controller.h"
#include "economy/spin_button.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace game::test {
namespace {

using Json = nlohmann::json;

// Searches depth first, an object before its children, and gives null when the id is absent. The
// result points into the parsed scene, so it is valid only while that Json lives.
const Json* findId(const Json& objects, const std::string& id) {
    for (const Json& o : objects) {
        if (o.value("id", "") == id) return &o;
        if (o.contains("children"))
            if (const Json* f = findId(o["children"], id)) return f;
    }
    return nullptr;
}
// Accepts the type under either "type" or "$type" and returns the first match. The object must
// have a "behaviours" list, since a const lookup of a missing key is not allowed.
const Json* behaviour(const Json& o, const std::string& type) {
    for (const Json& b : o["behaviours"])
        if (b.value("type", b.value("$type", "")) == type) return &b;
    return nullptr;
}

TEST(ShopContent, EveryLevelSceneWiresThePanelsAndTheWheelShowsItsPrizes) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TEST_CONTENT_DIR) + "/scenes")) {
        if (entry.path().filename() == "loading.json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        const Json scene = Json::parse(in);
        const Json& objects = scene["objects"];
        const Json* camera = nullptr;
        // Looks at top-level objects only, so a camera nested under another object would not be
        // found.
        for (const Json& o : objects)
            if (o.value("name", "") == "Main Camera") camera = &o;
        ASSERT_TRUE(camera);
        const Json* controller = behaviour(*camera, "CAMERA_OBJECT");
        ASSERT_TRUE(controller);
        // The controller holds panels by id, so a field can be present and still point at nothing;
        // both are checked.
        for (const char* panel : {"shop_canvas", "spinCanvas", "leaderboardCanvas"}) {
            ASSERT_TRUE(controller->contains(panel)) << panel;
            EXPECT_TRUE(findId(objects, (*controller)[panel].get<std::string>())) << panel;
        }
        // The labels a player reads are the coins the wheel pays.
        for (int k = 0; k < SpinButton::kSectors; ++k) {
            const Json* label = findId(objects, "spin_prize_" + std::to_string(k));
            ASSERT_TRUE(label) << k;
            // Compared as text, so a label with a sign, a space or a unit beside the number fails.
            EXPECT_EQ((*behaviour(*label, "Text"))["text"].get<std::string>(),
                      std::to_string(SpinButton::kPrizes[static_cast<size_t>(k)]))
                << "sector " << k;
        }
        // Each tab holds its nine slots in index order, with the tab's own profile keys.
        for (const auto& [tab, prefix] : {std::pair{"shop_colour_slots", "shop_item_"}, {"shop_skin_slots", "skin_item_"}}) {
            const Json* slots = findId(objects, tab);
            ASSERT_TRUE(slots) << tab;
            // A missing key counts as "shop_item_", so the colour tab may leave it out but the
            // skin tab must state its own.
            EXPECT_EQ((*behaviour(*slots, "ShopController")).value("mySlotKey", "shop_item_"), prefix);
            ASSERT_EQ((*slots)["children"].size(), static_cast<size_t>(ShopController::kItems));
            for (int i = 0; i < ShopController::kItems; ++i) {
                const Json* slot = behaviour((*slots)["children"][static_cast<size_t>(i)], "ShopSlot");
                ASSERT_TRUE(slot);
                // The slot's id must equal its position among the children, so reordering slots in
                // a scene breaks this.
                EXPECT_EQ((*slot)["id"].get<int>(), i);
                EXPECT_EQ(slot->value("mySlotKey", "shop_item_"), prefix);
            }
        }
    }
}

} // namespace
} // namespace game::test
