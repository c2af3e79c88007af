// Two games on one profile: while this game shows the workshop, the other game changes the board in
// the profile. Every action here is decided on the board as the profile has it and writes only the
// slots it changes, so nothing the other game did is lost and nothing is paid for twice.
#include "workshop_fixture.h"

#include "ui/button_impact.h"

#include <functional>

namespace game::test {
namespace {

struct SharedProfileTest : WorkshopTest {
    BuyToolButton& buy() { return *panel->transform().find("buy")->object().getBehaviour<BuyToolButton>(); }
    void tapBuy() {
        buy().object().getBehaviour<ButtonImpact>()->tap_completed = true;
        frames(1);
    }
    // The board as the profile has it, "wheel 1,none 0,..." for slots 0-5.
    std::string storedBoard() {
        std::string text;
        for (int i = 0; i < 6; ++i) {
            if (i > 0) text += ',';
            text += stored(i);
        }
        return text;
    }
    // The board as this game shows it, in the same form.
    std::string shownBoard() {
        std::string text;
        for (int i = 0; i < 6; ++i) {
            const WorkshopItem* it = item(i);
            const std::string what = it ? std::string(WorkshopItem::nameOf(it->myType)) + " " + std::to_string(it->myLevel)
                                     : slot(i).locked ? "locked 0" : "none 0";
            if (i > 0) text += ',';
            text += what;
        }
        return text;
    }
};

TEST_F(SharedProfileTest, ActionsDecideOnTheBoardAsTheProfileHasIt) {
    struct Case {
        const char* why;
        std::function<void(SharedProfileTest&)> other; // what the other game writes
        std::function<void(SharedProfileTest&)> here;  // what the player does in this game
        const char* board;                             // slots 0-5 afterwards, in the profile and on show
        int money;
    };
    const auto otherBuysWheels = [](SharedProfileTest& t) {
        t.storeSlot(2, "wheel", 1);
        t.storeSlot(3, "wheel", 1);
        t.store.setInt("money", t.store.getInt("money") - 100);
        t.store.setInt("workshopBuy", 2);
    };
    const Case cases[] = {
        {"the other game bought two wheels; two bought here go to the slots left",
         otherBuysWheels,
         [](SharedProfileTest& t) {
             t.tapBuy();
             t.tapBuy();
         },
         "wheel 1,wheel 1,wheel 1,wheel 1,wheel 1,wheel 1", 200},
        {"the other game filled the board; a purchase here finds no room and costs nothing",
         [&](SharedProfileTest& t) {
             otherBuysWheels(t);
             t.storeSlot(4, "wheel", 1);
             t.storeSlot(5, "wheel", 1);
             t.store.setInt("money", t.store.getInt("money") - 100);
         },
         [](SharedProfileTest& t) { t.tapBuy(); },
         "wheel 1,wheel 1,wheel 1,wheel 1,wheel 1,wheel 1", 200},
        {"the other game merged slot 0 into slot 1; slot 0's old wheel moved here is gone",
         [](SharedProfileTest& t) {
             t.storeSlot(0, "none", 0);
             t.storeSlot(1, "wheel", 2);
         },
         [](SharedProfileTest& t) { t.drop(0, 2); },
         "none 0,wheel 2,none 0,none 0,none 0,none 0", 400},
        {"the other game put a wheel in slot 2; a wheel dropped there merges with it",
         [](SharedProfileTest& t) { t.storeSlot(2, "wheel", 1); },
         [](SharedProfileTest& t) { t.drop(0, 2); },
         "none 0,wheel 1,wheel 2,none 0,none 0,none 0", 400},
        {"the other game moved slot 1's wheel away; a merge onto slot 1 becomes a move",
         [](SharedProfileTest& t) {
             t.storeSlot(1, "none", 0);
             t.storeSlot(3, "wheel", 1);
         },
         [](SharedProfileTest& t) { t.drop(0, 1); },
         "none 0,wheel 1,none 0,wheel 1,none 0,none 0", 400},
        {"the other game equipped slot 0's wheel; it cannot be equipped again here",
         [](SharedProfileTest& t) {
             t.storeSlot(0, "none", 0);
             t.store.setInt("tool_1", 2);
         },
         [](SharedProfileTest& t) { t.drop(0, t.equipSlot(0)); },
         "none 0,wheel 1,none 0,none 0,none 0,none 0", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        start();
        store.setInt("money", 400);
        storeSlot(4, "none", 0);
        storeSlot(5, "none", 0);
        open();
        c.other(*this);
        c.here(*this);
        frames(30);
        EXPECT_EQ(storedBoard(), c.board);
        EXPECT_EQ(shownBoard(), c.board) << "the board on show is the profile's";
        EXPECT_EQ(store.getInt("money"), c.money);
    }
    // The equip case above: the other game's level stands.
    EXPECT_EQ(store.getInt("tool_1"), 2);
}

// The slot a rewarded ad opens here was opened and filled by the other game: its item stays.
TEST_F(SharedProfileTest, AnOpeningDoesNotEmptyASlotTheOtherGameFilled) {
    store.setInt("money", 500);
    open();
    tapBuy();
    tapBuy(); // the board is full: slot 4 is offered
    ASSERT_EQ(board().unlockAvailable.get(), &slot(4).object());
    storeSlot(4, "umbrella", 2);
    SlotUnlockListener::unlock = true;
    frames(3);
    EXPECT_EQ(stored(4), "umbrella 2");
    ASSERT_TRUE(item(4));
    EXPECT_EQ(item(4)->myType, WorkshopItem::Type::umbrella);
    EXPECT_FALSE(slot(4).locked);
    EXPECT_EQ(stored(5), "locked 0");
}

} // namespace
} // namespace game::test
