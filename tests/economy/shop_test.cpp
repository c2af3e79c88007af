/*
 * Plays the shop with taps and checks the profile, the slots' looks and the pool of items still to
 * win. Colours and skins each have their own slots and controller, and ShopController::me is the
 * one on show. An item's stored state is 0 for locked, 1 for owned and 2 for offered against an
 * ad. A purchase is saved at the tap while the highlight runs on for seconds, so many tests look
 * both during and after it. Tests that write item states straight into the store refresh the shop
 * or open the tab before they rely on what it shows.
 */
#include "shop_fixture.h"

#include "support/commit_points.h"

#include "economy/get_skin_button.h"
#include "services/ad_shower.h"

#include <algorithm>
#include <set>

namespace game::test {
namespace {

TEST(Shop, AFreshProfileShowsTheDefaultItemsOwnedAndSelected) {
    ShopScene s;
    const ShopController& colours = s.controller(s.colourSlots);
    EXPECT_EQ(ShopController::me.get(), &colours) << "the tab on show";
    // Nine colours less the first, which is owned from the start.
    EXPECT_EQ(colours.locked.size(), 8u);
    EXPECT_TRUE(s.icon(s.colourSlots, 0).activeSelf());
    EXPECT_EQ(s.frame(s.colourSlots, 0), look("frame_selected").get());
    EXPECT_FALSE(s.icon(s.colourSlots, 1).activeSelf()) << "a locked item hides its icon";
    EXPECT_EQ(s.frame(s.colourSlots, 1), look("frame_locked").get());
    EXPECT_TRUE(s.figures->transform().child(6).object().activeSelf()) << "the driver preview shows skin 6";
    EXPECT_FALSE(s.figures->transform().child(0).object().activeSelf());
}

TEST(Shop, TheSkinTabShowsLockedOwnedAndOfferedSkins) {
    ShopScene s;
    s.store.setInt("skin_item_1", 2);
    s.store.setInt("skin_item_3", 1);
    s.store.setInt("skin_item_current", 3);
    s.tap(s.skinTab->object());
    const ShopController& skins = s.controller(s.skinSlots);
    ASSERT_EQ(ShopController::me.get(), &skins);
    struct Case { int item; bool icon, badge, inPool; const char* frame; const char* why; };
    // Offered and owned skins both show their icon, so the badge and the pool tell them apart: a
    // skin stays in the pool until its state is 1.
    for (const Case& c : {Case{0, false, false, true, "frame_locked", "locked: hidden icon, in the pool"},
                          Case{1, true, true, true, "frame_owned", "offered: icon and ad badge, still in the pool"},
                          Case{3, true, false, false, "frame_selected", "owned and selected"},
                          Case{6, true, false, false, "frame_owned", "owned, not selected"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(s.icon(s.skinSlots, c.item).activeSelf(), c.icon);
        EXPECT_EQ(s.badge(s.skinSlots, c.item).activeSelf(), c.badge);
        // The pool holds references, so the slot is looked up by the address of the object it
        // refers to.
        const bool pooled = std::any_of(skins.locked.begin(), skins.locked.end(),
                                        [&](const auto& r) { return r.get() == &s.slot(s.skinSlots, c.item); });
        EXPECT_EQ(pooled, c.inPool);
        EXPECT_EQ(s.frame(s.skinSlots, c.item), look(c.frame).get());
    }
    EXPECT_TRUE(s.figures->transform().child(3).object().activeSelf());
    EXPECT_FALSE(s.figures->transform().child(6).object().activeSelf());
}

TEST(Shop, ItemTapsSelectOwnedItemsAndAskForTheAdOfOfferedOnes) {
    struct Case { int state; int selected; const char* ad; const char* why; };
    for (const Case& c : {Case{1, 4, "", "owned: selected"}, Case{2, 6, "unlock_skin_shop", "offered: the ad"},
                          Case{0, 6, "", "locked: nothing"}}) {
        SCOPED_TRACE(c.why);
        ShopScene s;
        s.store.setInt("skin_item_4", c.state);
        s.tap(s.skinTab->object());
        // The type is static and outlives the scene. Without this, the locked case would still see
        // the request made by the offered case before it.
        AdShower::rewarded_type.clear();
        s.tap(s.slot(s.skinSlots, 4));
        // Skin 6 is selected from the start, so 6 here means that the tap selected nothing.
        EXPECT_EQ(s.store.getInt("skin_item_current"), c.selected);
        EXPECT_EQ(AdShower::rewarded_type, c.ad);
        if (c.state == 2) {
            EXPECT_EQ(ShopSlot::UNLOCK_ID, 4);
        }
        EXPECT_EQ(s.store.getInt("skin_item_4"), c.state) << "a tap never changes ownership";
    }
}

TEST(Shop, TheBuyButtonNeedsALockedItemAndTheFullPrice) {
    struct Case { int money; bool allOwned; bool active; const char* why; };
    // The last case has plenty of money, so only the empty pool can be what disables the button.
    for (const Case& c : {Case{100, false, true, "exactly the price"}, Case{99, false, false, "one coin short"},
                          Case{5000, true, false, "nothing left to unlock"}}) {
        SCOPED_TRACE(c.why);
        ShopScene s(c.money);
        if (c.allOwned)
            for (int i = 0; i < 9; ++i) s.store.setInt("shop_item_" + std::to_string(i), 1);
        s.controller(s.colourSlots).RefreshShop();
        s.engine->runFrame();
        EXPECT_EQ(s.buy->active, c.active);
        EXPECT_EQ(s.buy->object().getBehaviour<sm::Image>()->sprite.get(),
                  look(c.active ? "button_green" : "button_grey").get());
        // The tap is sent whether or not the button is active, and five seconds are enough for a
        // highlight to finish. A purchase that started in spite of the grey button would therefore
        // show in the money and the counter.
        s.tap(s.buy->object());
        s.runSeconds(5);
        EXPECT_EQ(s.store.getInt("money"), c.active ? c.money - 100 : c.money) << "a disabled button charges nothing";
        EXPECT_EQ(s.store.getInt("shopBuy"), c.active ? 1 : 0);
    }
}

TEST(Shop, TheHighlightLandsOnEveryLockedSlotEquallyOften) {
    // The draw c picks the run's length; the run ends on (c + 29) mod n, one distinct slot per c.
    for (int n = 1; n <= 9; ++n) {
        std::set<int> landed;
        // With n = 8 the draws 0 to 7 land on 5, 6, 7, 0, 1, 2, 3 and 4. As no slot is hit twice,
        // an even draw of c gives each locked slot the same chance.
        for (int c = 0; c < n; ++c) landed.insert(ShopController::landingIndex(c, n));
        EXPECT_EQ(landed.size(), static_cast<size_t>(n)) << n << " locked slots";
    }
}

TEST(Shop, ARandomUnlockLandsOnlyOnALockedItem) {
    struct Case { std::vector<int> owned; const char* why; };
    for (const Case& c : {Case{{0}, "fresh: eight locked"}, Case{{0, 1, 2, 4, 5, 7}, "three locked"},
                          Case{{0, 1, 2, 3, 4, 5, 6}, "two locked"}}) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(c.why) + ", seed " + std::to_string(seed));
            ShopScene s(250);
            // The seed is set after the scene is built and before the tap, so the draw for the
            // prize can be repeated from it.
            s.engine->random().setSeed(seed);
            for (int i : c.owned) s.store.setInt("shop_item_" + std::to_string(i), 1);
            // The items were written behind the shop's back, so it has to rebuild its pool before
            // the tap. Otherwise it would draw from the eight colours locked at the start and
            // could land on an owned one.
            s.controller(s.colourSlots).RefreshShop();
            s.engine->runFrame();
            s.tap(s.buy->object());
            EXPECT_TRUE(s.controller(s.colourSlots).unlocking);
            s.runSeconds(4.5);
            EXPECT_FALSE(s.controller(s.colourSlots).unlocking);
            std::vector<int> now = s.owned("shop_item_");
            ASSERT_EQ(now.size(), c.owned.size() + 1) << "exactly one more item owned";
            std::vector<int> gained;
            // Both lists must be in ascending order for set_difference, so the owned items of a
            // new case have to be listed that way. Going from 0, 1, 2, 4, 5, 7 to 0, 1, 2, 3, 4,
            // 5, 7 leaves 3 as the prize.
            std::set_difference(now.begin(), now.end(), c.owned.begin(), c.owned.end(), std::back_inserter(gained));
            ASSERT_EQ(gained.size(), 1u) << "an owned item is never the prize";
            EXPECT_EQ(s.store.getInt("shop_item_current"), gained[0]) << "the prize is selected";
            EXPECT_EQ(s.frame(s.colourSlots, gained[0]), look("frame_selected").get());
            EXPECT_EQ(s.store.getInt("money"), 150);
        }
    }
}

TEST(Shop, TheLastLockedItemUnlocksAtOnce) {
    ShopScene s(100);
    // Leaves only item 8 locked. With a single candidate there is nothing to run a highlight over,
    // so the checks follow the tap without any wait.
    for (int i = 0; i < 8; ++i) s.store.setInt("shop_item_" + std::to_string(i), 1);
    s.controller(s.colourSlots).RefreshShop();
    s.engine->runFrame();
    s.tap(s.buy->object());
    EXPECT_EQ(s.store.getInt("shop_item_8"), 1);
    EXPECT_EQ(s.store.getInt("shop_item_current"), 8);
    EXPECT_FALSE(s.controller(s.colourSlots).unlocking) << "no highlight";
    s.engine->runFrame();
    EXPECT_FALSE(s.buy->active) << "nothing left to buy";
}

TEST(Shop, APurchaseIsSavedAtTheTapAndTheHighlightIsOnlyTheShow) {
    ShopScene s(300);
    s.tap(s.buy->object());
    s.runSeconds(1);
    // Mid-highlight the coins are paid and the prize is owned and selected in the profile...
    EXPECT_EQ(s.store.getInt("money"), 200);
    const std::vector<int> owned = s.owned("shop_item_");
    ASSERT_EQ(owned.size(), 2u);
    // Item 0 was owned before the purchase, so the other entry is the prize.
    const int prize = owned[0] == 0 ? owned[1] : owned[0];
    EXPECT_EQ(s.store.getInt("shop_item_current"), prize);
    // ...while the shop keeps it looking locked and in the pool until the highlight reaches it,
    // even through a refresh (a reward paid meanwhile, an owned item tapped).
    s.controller(s.colourSlots).RefreshShop();
    EXPECT_NE(s.frame(s.colourSlots, prize), look("frame_selected").get()) << "the prize is not given away";
    // Item 0 is owned, so outside a run this tap would select it. After the run the prize must
    // still be the selected colour.
    s.tap(s.slot(s.colourSlots, 0));
    EXPECT_FALSE(s.icon(s.colourSlots, prize).activeSelf());
    // The pool still counts the prize, although the profile already has it as owned. It drops to 7
    // only when the highlight has ended.
    EXPECT_EQ(s.controller(s.colourSlots).locked.size(), 8u);
    // A second buy tap during the run does nothing.
    s.tap(s.buy->object());
    // A second charge would have left 100.
    EXPECT_EQ(s.store.getInt("money"), 200);
    s.runSeconds(4);
    EXPECT_TRUE(s.icon(s.colourSlots, prize).activeSelf());
    EXPECT_EQ(s.store.getInt("shop_item_current"), prize);
    EXPECT_EQ(s.controller(s.colourSlots).locked.size(), 7u);
}

// A kill at any moment of a purchase leaves the profile as it was before the tap or as it is after
// it: never the prize without the price, nor the price without the prize or the counter.
TEST(Shop, EveryStateAKillCanLeaveHasTheWholePurchaseOrNoneOfIt) {
    struct Case {
        int lockedLeft;
        const char* why;
    };
    for (const Case& c :
         {Case{8, "a highlight over eight locked colours"}, Case{1, "the last colour, unlocked at once"}}) {
        SCOPED_TRACE(c.why);
        ShopScene s(250);
        // Owns the items from 0 up until lockedLeft remain: only item 0 for the first case, items
        // 0 to 7 for the second.
        for (int i = 0; i < 9 - c.lockedLeft; ++i) s.store.setInt("shop_item_" + std::to_string(i), 1);
        s.store.setInt("shopBuy", 4);
        s.controller(s.colourSlots).RefreshShop();
        s.engine->runFrame();
        // Recording begins once the profile is prepared, so state 0 is exactly what the tap finds
        // and none of the setup writes are taken for steps of the purchase.
        CommitPoints commits(s.store);
        commits.start();
        s.tap(s.buy->object());
        s.runSeconds(5);
        commits.stop();
        ASSERT_GE(commits.count(), 2u) << "the purchase was committed";

        // Only the keys a purchase touches are compared, so a commit that changes something else
        // still counts as the state before or after.
        std::vector<std::string> keys = {"money", "shopBuy", "shop_item_current"};
        for (int i = 0; i < 9; ++i) keys.push_back("shop_item_" + std::to_string(i));
        const CommitPoints::State before = CommitPoints::only(commits.state(0), keys);
        const CommitPoints::State after = CommitPoints::only(commits.state(commits.count() - 1), keys);
        EXPECT_EQ(CommitPoints::intAt(after, "money"), 150);
        EXPECT_EQ(CommitPoints::intAt(after, "shopBuy"), 5);
        // One more than was owned at the start: 10 - 8 = 2 colours in the first case, and 10 - 1 =
        // 9 in the second.
        EXPECT_EQ(s.owned("shop_item_").size(), 10u - static_cast<size_t>(c.lockedLeft));
        for (size_t k = 1; k < commits.count(); ++k) {
            const CommitPoints::State state = CommitPoints::only(commits.state(k), keys);
            EXPECT_TRUE(state == before || state == after)
                << "commit " << k << ": money " << CommitPoints::at(state, "money") << ", shopBuy "
                << CommitPoints::at(state, "shopBuy") << ", selected " << CommitPoints::at(state, "shop_item_current");
        }
    }
}

// A purchase the profile refuses (another program holds it locked) is no purchase: the highlight
// stops, the coins stay and nothing is owned, then or later.
TEST(Shop, APurchaseThatCannotBeSavedIsCalledOff) {
    ShopScene s(250);
    // Used here only to learn the path of the live database; no commits are recorded.
    CommitPoints commits(s.store);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(commits.livePath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write. While
    // this connection holds it, no other connection can commit a change, so the shop's save has to
    // fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    s.tap(s.buy->object());
    // The lock is released straight after the tap, before any time passes. A purchase that was
    // merely put off could now succeed, and the five seconds below would reveal it.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(s.controller(s.colourSlots).unlocking);
    s.runSeconds(5);
    EXPECT_EQ(s.store.getInt("money"), 250);
    EXPECT_EQ(s.owned("shop_item_"), std::vector<int>{0});
    EXPECT_EQ(s.store.getInt("shop_item_current"), 0);
    EXPECT_EQ(s.controller(s.colourSlots).locked.size(), 8u);
    // A highlight that was called off must not leave its frame on a slot. Item 0 is left out
    // because it is the selected one.
    for (int i = 1; i < 9; ++i) EXPECT_NE(s.frame(s.colourSlots, i), look("frame_highlight").get()) << i;
    // The purchase goes through once the profile is free again.
    s.tap(s.buy->object());
    s.runSeconds(5);
    EXPECT_EQ(s.store.getInt("money"), 150);
    EXPECT_EQ(s.owned("shop_item_").size(), 2u);
}

TEST(Shop, TabsSwitchTheShownSlotsButNotDuringAnUnlock) {
    ShopScene s(100);
    s.tap(s.buy->object());
    // The purchase has just begun, so this tap falls inside the highlight. The same tap is
    // repeated after 4.5 seconds, when it has to work.
    s.tap(s.skinTab->object());
    EXPECT_TRUE(s.colourSlots->activeSelf()) << "ignored while the highlight runs";
    EXPECT_FALSE(s.skinSlots->activeSelf());
    s.runSeconds(4.5);
    s.tap(s.skinTab->object());
    EXPECT_TRUE(s.skinSlots->activeSelf());
    EXPECT_FALSE(s.colourSlots->activeSelf());
    EXPECT_EQ(ShopController::me.get(), &s.controller(s.skinSlots));
    // The tab on show is drawn larger than the other, 95 against 85, and its label turns yellow.
    EXPECT_EQ(s.skinTab->transform().localScale(), sm::Vec3(95));
    EXPECT_EQ(s.colourTab->transform().localScale(), sm::Vec3(85));
    EXPECT_EQ(s.skinTab->object().transform().child(0).object().getBehaviour<sm::Text>()->color, (sm::Color{1, 1, 0, 1}));
    // The buy button now follows the skin tab: seven skins locked, no coins left.
    EXPECT_FALSE(s.buy->active);
}

TEST(SkinOffer, OffersOneSkinThatIsNeitherOwnedNorOffered) {
    struct Case { std::vector<int> taken; int expect; const char* why; };
    // Skin 6 is owned from the start; skin 0 is never offered, whatever its state.
    for (const Case& c : {Case{{1, 2, 3, 5, 7, 8}, 4, "skin 4 is the one left"},
                          Case{{1, 2, 3, 4, 5, 7}, 8, "skin 8 is the one left"},
                          Case{{1, 2, 3, 4, 5, 7, 8}, -1, "nothing left (0 is locked): nothing offered"}}) {
        SCOPED_TRACE(c.why);
        ShopScene s;
        // Odd skins are stored as owned and even ones as offered, so each case proves that both
        // states keep a skin from being offered again.
        for (int id : c.taken) s.store.setInt("skin_item_" + std::to_string(id), id % 2 ? 1 : 2);
        // The id is static and would keep the 8 of the second case. Starting from 0 lets the last
        // case show that nothing was written.
        GetSkinButton::SKIN_ID = 0;
        sm::SceneObject* panel = s.engine->createObject("skinOffer");
        std::vector<sm::Ref<sm::SceneObject>> previews;
        for (int id = 1; id <= 8; ++id) {
            sm::SceneObject* p = s.engine->createObject("Preview" + std::to_string(id), &panel->transform());
            p->setActive(false);
            previews.push_back(p);
        }
        auto* offer = panel->addBehaviour<GetSkinButton>();
        // The previews are handed over before the first frame, in which the offer picks its skin
        // and shows the matching picture. Skin ids start at 1 and the list at 0, so skin 4 is
        // previews[3].
        offer->skins = previews;
        panel->addBehaviour<ButtonImpact>();
        s.engine->runFrame();
        // With no skin to offer there is no ad to ask for either, so this case ends before the
        // tap.
        if (c.expect < 0) {
            EXPECT_EQ(GetSkinButton::SKIN_ID, 0);
            for (const auto& p : previews) EXPECT_FALSE(p->activeSelf());
            continue;
        }
        const int id = c.expect;
        EXPECT_EQ(GetSkinButton::SKIN_ID, id);
        EXPECT_EQ(s.store.getInt("skin_item_" + std::to_string(id)), 2) << "marked offered";
        EXPECT_TRUE(previews[static_cast<size_t>(id - 1)]->activeSelf());
        // Skin 0 is locked in every case here, so an offer that considered it would have had a
        // candidate even in the last one.
        EXPECT_EQ(s.store.getInt("skin_item_0"), 0) << "skin 0 is never looked at";
        s.tap(*panel);
        // The panel asks for its own ad type, which differs from the unlock_skin_shop used by a
        // tap on an offered skin in the shop.
        EXPECT_EQ(AdShower::rewarded_type, "unlock_skin");
    }
}

} // namespace
} // namespace game::test
