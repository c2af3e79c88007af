// The workshop tutorial: which move the finger suggests, the glide from item to target, and the
// tutorial's end once every kind is at the top level.
#include "workshop_fixture.h"

#include "platform/render/image.h"
#include "workshop/workshop_tutorial.h"

namespace game::test {
namespace {

using Type = WorkshopTutorial::Type;

struct TutorialTest : WorkshopTest {
    // The fingers stand on the labels panel, over the board, in the same canvas units.
    WorkshopTutorial* tutorial() { return numbers->getBehaviourInChildren<WorkshopTutorial>(); }
    SceneObject* finger(const char* name) { return &numbers->transform().find("tutorial")->find(name)->object(); }
    Vec3 inPanel(const SceneObject& o) { return panel->transform().inverseTransformPoint(o.transform().position()); }
    Vec3 onLabels(const SceneObject& o) { return numbers->transform().inverseTransformPoint(o.transform().position()); }
};

TEST_F(TutorialTest, SuggestsTheMostUsefulMove) {
    struct Case {
        const char* why;
        std::vector<std::pair<std::string, int>> board; // slots 0..3
        int wheelLevel, money;
        Type type;
        const char* finger;
    };
    const std::vector<Case> cases = {
        {"two equal items: merge", {{"wheel", 1}, {"wheel", 1}, {"none", 0}, {"none", 0}}, 1, 0, Type::merge, "merge_finger"},
        {"an item as good as the equipped one: equip", {{"wheel", 2}, {"none", 0}, {"none", 0}, {"none", 0}}, 1, 0,
         Type::equip, "equip_finger"},
        {"coins and room: buy", {{"wheel", 1}, {"wheel", 2}, {"none", 0}, {"none", 0}}, 3, 50, Type::buy, "buy_finger"},
        {"a full board with an offer: unlock", {{"wheel", 1}, {"wheel", 2}, {"wheel", 3}, {"glove", 4}}, 4, 60,
         Type::watchAdUnlock, "unlock_finger"},
        {"few coins and no ad ready: nothing new", {{"wheel", 1}, {"wheel", 2}, {"none", 0}, {"none", 0}}, 3, 49,
         Type::none, nullptr},
        {"a kind not unlocked is never suggested", {{"umbrella", 1}, {"none", 0}, {"none", 0}, {"none", 0}}, 1, 49,
         Type::none, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        start();
        store.setInt("tool_1", c.wheelLevel);
        store.setInt("tool_3", 5);
        store.setInt("money", c.money);
        for (int i = 0; i < 4; ++i) storeSlot(i, c.board[static_cast<size_t>(i)].first, c.board[static_cast<size_t>(i)].second);
        open();
        frames(2);
        EXPECT_EQ(tutorial()->type, c.type);
        for (const char* name : {"merge_finger", "equip_finger", "buy_finger", "unlock_finger", "coins_finger"})
            EXPECT_EQ(finger(name)->activeSelf(), c.finger && std::string(c.finger) == name) << name;
        if (c.type == Type::watchAdUnlock) {
            const Vec3 at = onLabels(*finger("unlock_finger"));
            const Vec3 over = inPanel(slot(4).object()) + Vec3(0, 80, 0);
            EXPECT_NEAR(at.x, over.x, 0.5f);
            EXPECT_NEAR(at.y, over.y, 0.5f);
        }
    }
}

TEST_F(TutorialTest, FullBoardWithoutAnOfferSuggestsCoinsForAnAd) {
    // Wheels up to 3 stay below the equipped 4 and gloves up to 4 below the equipped 5, while the
    // other kinds are not unlocked, so nothing can be equipped. With all sixteen slots open and
    // filled, there is no room to buy and no slot left to offer, even with 500 coins.
    store.setInt("tool_1", 4);
    store.setInt("tool_3", 5);
    store.setInt("money", 500);
    const std::pair<const char*, int> items[] = {{"wheel", 1}, {"wheel", 2}, {"wheel", 3}, {"glove", 4}};
    for (int i = 0; i < 16; ++i) storeSlot(i, items[i % 4].first, i < 4 ? items[i].second : 1 + (i % 3));
    // No equal pair anywhere: every slot holds another kind or level.
    const std::pair<const char*, int> rest[] = {{"glove", 1}, {"glove", 2}, {"glove", 3}, {"firework", 1},
                                                {"firework", 2}, {"firework", 3}, {"firework", 4}, {"umbrella", 1},
                                                {"umbrella", 2}, {"umbrella", 3}, {"umbrella", 4}, {"propeller", 1}};
    for (int i = 4; i < 16; ++i) storeSlot(i, rest[i - 4].first, rest[i - 4].second);
    open();
    frames(2);
    ASSERT_TRUE(board().mergeAvailableSlots.empty());
    ASSERT_TRUE(board().equipAvailableSlots.empty());
    EXPECT_FALSE(board().unlockAvailable);
    EXPECT_EQ(tutorial()->type, Type::watchAdCoins);
    EXPECT_TRUE(finger("coins_finger")->activeSelf());
}

TEST_F(TutorialTest, MergeFingerGlidesFadesAndStartsOver) {
    open();
    SceneObject* f = finger("merge_finger");
    // Both ends are taken in panel space and compared with the finger's local position.
    const Vec3 from = inPanel(item(0)->object()), to = inPanel(item(1)->object());
    frames(1);
    EXPECT_LT(glm::distance(f->transform().localPosition(), from), 2.0f) << "it starts on the first item";
    // 10 % of the remaining way at each step, a step every 0.02 s (every other frame at 60 frames a
    // second): within 10 units of the second item in about a second.
    auto alpha = [&] { return f->transform().child(0).object().getBehaviour<sm::Image>()->color.a; };
    int n = 0;
    while (glm::distance(f->transform().localPosition(), to) >= 10 && n < 120) frames(1), ++n;
    // Thirty frames are about 15 steps, after which 0.9 to the power of 15, roughly a fifth of the
    // way, remains. The bounds therefore catch a jump as well as a stalled glide, which would run
    // into the loop's cap of 120.
    EXPECT_GT(n, 30);
    EXPECT_LT(n, 90);
    frames(40);
    EXPECT_LT(alpha(), 0.5f) << "it fades at the target";
    // After a second's pause it starts over from the first item, opaque again.
    n = 0;
    while (glm::distance(f->transform().localPosition(), from) >= 20 && n < 90) frames(1), ++n;
    // The loop gives up at 90 frames, so reaching that number means the finger never came back.
    EXPECT_LT(n, 90);
    EXPECT_GT(alpha(), 0.99f);
}

TEST_F(TutorialTest, ANewSuggestionStopsTheOldGlide) {
    // With 100 coins and a free slot a purchase is possible too, so the test also shows that equip
    // goes ahead of buy.
    store.setInt("money", 100);
    open();
    SceneObject* merge = finger("merge_finger");
    frames(6);
    drop(0, 1); // merged: now the level-2 wheel can be equipped
    frames(2);
    EXPECT_EQ(tutorial()->type, Type::equip);
    EXPECT_FALSE(merge->activeSelf());
    // Taken after the suggestion has changed, so any later movement can only come from the old
    // glide.
    const Vec3 stopped = merge->transform().localPosition();
    merge->setActive(true); // even shown again, the old glide does not go on
    frames(20);
    EXPECT_EQ(merge->transform().localPosition(), stopped);
}

TEST_F(TutorialTest, GoesOnceEveryKindIsAtTheTop) {
    for (int k = 0; k < 5; ++k) store.setInt(WorkshopController::toolKey(k), 5);
    open();
    frames(2);
    EXPECT_EQ(tutorial(), nullptr);
    EXPECT_TRUE(panel->activeSelf()) << "the panels themselves stay";
    EXPECT_TRUE(numbers->activeSelf());
}

} // namespace
} // namespace game::test
