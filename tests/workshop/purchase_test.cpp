// Purchases: the buy button's price and supply, the first purchase's firework, the unlock offer of
// a full board and the slot it opens after the rewarded ad.
#include "workshop_fixture.h"

#include "platform/physics/box_collider.h"
#include "platform/render/image.h"
#include "services/ad_checker.h"
#include "ui/button_impact.h"

namespace game::test {
namespace {

struct PurchaseTest : WorkshopTest {
    BuyToolButton& buy() { return *panel->transform().find("buy")->object().getBehaviour<BuyToolButton>(); }
    void tapBuy() {
        buy().object().getBehaviour<ButtonImpact>()->tap_completed = true;
        frames(1);
    }
    int boardCount() {
        int n = 0;
        for (int i = 0; i < 16; ++i) n += item(i) ? 1 : 0;
        return n;
    }
};

TEST_F(PurchaseTest, ButtonEnabledOnlyWhenAPurchaseIsPossible) {
    struct Case {
        const char* why;
        int money;
        bool fullBoard, emptyBag;
        bool buys;
    };
    for (const Case& c : {Case{"49 coins are not enough", 49, false, false, false},
                          Case{"a full board has nowhere to put it", 500, true, false, false},
                          Case{"an empty purchase bag has nothing to draw", 500, false, true, false},
                          Case{"50 coins and an empty open slot buy", 50, false, false, true}}) {
        SCOPED_TRACE(c.why);
        start();
        store.setInt("money", c.money);
        if (c.fullBoard) {
            storeSlot(2, "wheel", 3);
            storeSlot(3, "wheel", 2);
        }
        if (c.emptyBag)
            for (int k = 0; k < 5; ++k) store.setInt(WorkshopController::availableKey(k), 0);
        open();
        EXPECT_EQ(buy().active, c.buys);
        auto* look = buy().object().getBehaviour<sm::Image>();
        EXPECT_EQ(look->sprite, c.buys ? buy().touchable : buy().not_touchable);
        const int before = boardCount();
        tapBuy();
        EXPECT_EQ(boardCount(), before + (c.buys ? 1 : 0));
        EXPECT_EQ(store.getInt("money"), c.buys ? c.money - 50 : c.money);
        EXPECT_EQ(store.getInt("workshopBuy", 0), c.buys ? 1 : 0);
    }
}

TEST_F(PurchaseTest, FirstPurchaseIsAFireworkThenTheBagDecides) {
    store.setInt("money", 500);
    open();
    // Only wheels are unlocked on a fresh profile: thirteen of them in the bag.
    EXPECT_EQ(board().availableItems, std::vector<int>(13, 0));
    tapBuy();
    ASSERT_TRUE(item(2));
    EXPECT_EQ(item(2)->myType, WorkshopItem::Type::firework);
    EXPECT_EQ(item(2)->myLevel, 1);
    EXPECT_EQ(stored(2), "firework 1");
    EXPECT_EQ(store.getInt("tool_2_Available"), 14);
    tapBuy();
    EXPECT_EQ(stored(3), "wheel 1") << "with only wheels unlocked the second purchase is a wheel";
    EXPECT_EQ(store.getInt("tool_1_Available"), 12);
    EXPECT_EQ(store.getInt("money"), 400);
}

TEST_F(PurchaseTest, BagHoldsEachUnlockedKindsSupply) {
    store.setInt("tool_3", 1);
    store.setInt("tool_1_Available", 2);
    store.setInt("tool_3_Available", 3);
    store.setInt("tool_4_Available", 9); // umbrella not unlocked: not drawn
    open();
    EXPECT_EQ(board().availableItems, (std::vector<int>{0, 0, 2, 2, 2}));
    EXPECT_FALSE(board().allUnlocked);
}

TEST_F(PurchaseTest, FullBoardOffersTheFirstLockedSlotOnce) {
    store.setInt("money", 500);
    open();
    tapBuy();
    EXPECT_FALSE(board().unlockAvailable);
    tapBuy(); // fills slot 3, the last open one
    ASSERT_TRUE(board().unlockAvailable);
    EXPECT_EQ(board().unlockAvailable.get(), &slot(4).object());
    SceneObject* cover = slot(4).cover();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->getBehaviours<SlotUnlockListener>().size(), 1u);
    EXPECT_TRUE(cover->getBehaviour<sm::BoxCollider>()->enabled());
    EXPECT_EQ(cover->getBehaviour<sm::Image>()->sprite, board().watchAdSprite);
    // The offer is a button: it darkens under the finger, and while no ad is ready (none loads
    // here) it shows the plain lock again.
    EXPECT_TRUE(cover->getBehaviour<ButtonImpact>());
    ASSERT_TRUE(cover->getBehaviour<AdChecker>());
    EXPECT_EQ(cover->getBehaviour<AdChecker>()->activatedSprite, board().watchAdSprite);
    frames(1);
    EXPECT_NE(cover->getBehaviour<sm::Image>()->sprite, board().watchAdSprite);
    EXPECT_EQ(cover->getBehaviour<sm::Image>()->sprite, cover->getBehaviour<AdChecker>()->deactivatedSprite);
    EXPECT_FALSE(buy().active);
    // The board is built again, still full: the offer is not doubled.
    destroy(panel);
    destroy(numbers);
    frames(1);
    open();
    EXPECT_EQ(slot(4).cover()->getBehaviours<SlotUnlockListener>().size(), 1u);

    // The ad's reward opens the slot: saved as an empty open slot, and the button wakes up.
    SlotUnlockListener::unlock = true;
    frames(3);
    EXPECT_FALSE(SlotUnlockListener::unlock);
    EXPECT_FALSE(slot(4).locked);
    EXPECT_EQ(slot(4).cover(), nullptr);
    EXPECT_EQ(stored(4), "none 0");
    EXPECT_TRUE(board().emptySlots);
    EXPECT_TRUE(buy().active);
    tapBuy();
    EXPECT_TRUE(item(4));
}

} // namespace
} // namespace game::test
