// The workshop board: built from the profile, written back whole, and the drop rules (merge equal
// items only, swap, move, send back, equip raising or replacing the level).
#include "workshop_fixture.h"

#include "platform/physics/box_collider.h"
#include "platform/render/image.h"
#include "ui/button_impact.h"
#include "workshop/item_level_text.h"

namespace game::test {
namespace {

// The fixture's constructor has already run start(), so open() builds the board from the boot
// defaults alone. The stored() checks read the profile after the build, which makes them cover
// what the board wrote back as well as what it read.
TEST_F(WorkshopTest, FreshProfileBoard) {
    open();
    EXPECT_EQ(stored(0), "wheel 1");
    EXPECT_EQ(stored(1), "wheel 1");
    EXPECT_EQ(stored(2), "none 0");
    EXPECT_EQ(stored(3), "none 0");
    for (int i = 4; i < 16; ++i) {
        EXPECT_EQ(stored(i), "locked 0") << i;
        EXPECT_TRUE(slot(i).locked);
        EXPECT_NE(slot(i).cover(), nullptr) << "a locked slot keeps its cover";
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slot(i).cover(), nullptr) << "an open slot loses its cover";
    EXPECT_TRUE(board().emptySlots);
    EXPECT_FALSE(board().unlockAvailable);
    // The merge list holds the items' own objects, not their slots, and lists them in slot order.
    // Both partners of a pair are in it, so the two level-1 wheels give two entries.
    ASSERT_EQ(board().mergeAvailableSlots.size(), 2u);
    EXPECT_EQ(board().mergeAvailableSlots[0].get(), &item(0)->object());
    EXPECT_EQ(board().mergeAvailableSlots[1].get(), &item(1)->object());
    EXPECT_TRUE(board().equipAvailableSlots.empty());
}

TEST_F(WorkshopTest, DropRules) {
    // One drop per row. boardBefore and boardAfter cover slots 0 to 3 only; the other twelve keep
    // the locked default, which is why a row can use slot 4 as its locked target. The value in
    // upgrades is the merge count expected in the profile, so a swap, a move or a send-back leaves
    // it at 0.
    struct Case {
        const char* why;
        std::vector<std::pair<std::string, int>> boardBefore; // slots 0..3
        int from, to;                                        // to = -1: the backdrop
        std::vector<std::string> boardAfter;
        int upgrades;
    };
    // A merge needs the same kind, the same level and a level below 5. In the first row, glove 3
    // from slot 0 meets glove 3 in slot 2: slot 0 empties and slot 2 becomes glove 4. Change the
    // level or the kind and the two items trade places instead. The level-5 pair expects the same
    // board before and after.
    const std::vector<Case> cases = {
        {"two level-3 gloves merge into a level-4 glove", {{"glove", 3}, {"none", 0}, {"glove", 3}, {"none", 0}},
         0, 2, {"none 0", "none 0", "glove 4", "none 0"}, 1},
        {"a level-2 wheel on a level-3 wheel swaps", {{"wheel", 2}, {"wheel", 3}, {"none", 0}, {"none", 0}},
         0, 1, {"wheel 3", "wheel 2", "none 0", "none 0"}, 0},
        {"a level-2 wheel on a level-2 glove swaps", {{"wheel", 2}, {"none", 0}, {"none", 0}, {"glove", 2}},
         0, 3, {"glove 2", "none 0", "none 0", "wheel 2"}, 0},
        {"two level-5 items do not merge past the top", {{"wheel", 5}, {"wheel", 5}, {"none", 0}, {"none", 0}},
         0, 1, {"wheel 5", "wheel 5", "none 0", "none 0"}, 0},
        {"a drop on an empty open slot moves the item", {{"umbrella", 1}, {"none", 0}, {"none", 0}, {"none", 0}},
         0, 3, {"none 0", "none 0", "none 0", "umbrella 1"}, 0},
        {"a drop on a locked slot sends it back", {{"wheel", 1}, {"none", 0}, {"none", 0}, {"none", 0}},
         0, 4, {"wheel 1", "none 0", "none 0", "none 0"}, 0},
        {"a drop on its own slot sends it back", {{"wheel", 1}, {"wheel", 1}, {"none", 0}, {"none", 0}},
         0, 0, {"wheel 1", "wheel 1", "none 0", "none 0"}, 0},
        {"a drop on the backdrop sends it back", {{"wheel", 1}, {"wheel", 1}, {"none", 0}, {"none", 0}},
         0, -1, {"wheel 1", "wheel 1", "none 0", "none 0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new profile for each row keeps the upgrade count and the slots of the last row out of
        // this one. The slots must be stored between start() and open(), because start() resets
        // the profile and open() reads it.
        start();
        for (int i = 0; i < 4; ++i) storeSlot(i, c.boardBefore[static_cast<size_t>(i)].first, c.boardBefore[static_cast<size_t>(i)].second);
        open();
        if (c.to >= 0)
            drop(c.from, c.to);
        else
            drop(c.from, panel->transform().find("backdrop")->object());
        frames(30); // items glide home
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(stored(i), c.boardAfter[static_cast<size_t>(i)]) << "slot " << i;
            // The board in memory agrees with the profile, and every item rests on its own slot.
            if (WorkshopItem* it = item(i)) {
                // The item's parent and its position are checked apart, since an item could belong
                // to the right slot and still be drawn elsewhere. Depth is left out of the gap, so
                // only the offset in x and y counts.
                EXPECT_EQ(it->myParent.get(), &slot(i).object());
                const Vec3 gap = it->transform().position() - slot(i).transform().position();
                EXPECT_LT(glm::length(Vec3(gap.x, gap.y, 0)), 0.01f) << "slot " << i;
            }
        }
        EXPECT_EQ(store.getInt("workshopUpgrade", 0), c.upgrades);
        // The lambda counts the expected entries that do not begin with "none". After the merge
        // row that is 1, after a swap 2. Only slots 0 to 3 are counted, so the check also demands
        // that the locked slots stay out of notEmptySlots.
        EXPECT_EQ(board().notEmptySlots.size(), [&] {
            size_t n = 0;
            for (const std::string& s : c.boardAfter) n += s.rfind("none", 0) == 0 ? 0 : 1;
            return n;
        }());
    }
}

// Equipping an equal level uses up the item and adds one: wheel 2 on level 2 gives 3 and an empty
// slot. With unequal levels the two change places: wheel 1 on level 3 leaves 1 equipped and puts
// wheel 3 on the board. An equipped level of 0 stands for a kind not unlocked.
TEST_F(WorkshopTest, EquipRaisesOrReplacesTheLevel) {
    struct Case {
        const char* why;
        std::string kind;
        int equipped, itemLevel, dropOnKind;
        int equippedAfter;
        std::string sourceAfter;
    };
    const std::vector<Case> cases = {
        {"an equal level raises the equipped level", "wheel", 2, 2, 0, 3, "none 0"},
        {"a lower level replaces it and the old one comes back", "wheel", 3, 1, 0, 1, "wheel 3"},
        {"a higher level replaces it and the old one comes back", "umbrella", 1, 4, 3, 4, "umbrella 1"},
        {"a kind not unlocked yet takes nothing", "glove", 0, 1, 2, 0, "glove 1"},
        {"another kind's equip slot takes nothing", "wheel", 1, 1, 1, 1, "wheel 1"},
        {"a level-5 item on level 5 stays on the board", "propeller", 5, 5, 4, 5, "propeller 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        start();
        // The enum's value serves as the zero-based kind index for toolKey and for the equip
        // slots. The result of typeNamed is dereferenced unchecked, so a new row must use a kind
        // name it knows.
        const int kind = static_cast<int>(*WorkshopItem::typeNamed(c.kind));
        store.setInt(WorkshopController::toolKey(kind), c.equipped);
        store.setInt(WorkshopController::toolKey(1), 1); // fireworks unlocked for the wrong-slot case
        storeSlot(0, "none", 0);
        storeSlot(1, c.kind, c.itemLevel);
        open();
        drop(1, equipSlot(c.dropOnKind));
        frames(30);
        EXPECT_EQ(store.getInt(WorkshopController::toolKey(kind)), c.equippedAfter);
        EXPECT_EQ(stored(1), c.sourceAfter);
        ASSERT_TRUE(item(1) || c.sourceAfter == "none 0");
        // An equip shows as a changed level or as a changed source slot. Umbrella 4 on level 1
        // gives 4 and hands back umbrella 1, so it counts; glove 1 on a locked kind leaves 0 and
        // glove 1, so the equip counter must stay at 0.
        const bool equippedIt = c.equippedAfter != c.equipped || c.sourceAfter != c.kind + " " + std::to_string(c.itemLevel);
        EXPECT_EQ(store.getInt("workshopEquip", 0), equippedIt ? 1 : 0);
        if (equippedIt) {
            auto* ui = equipSlot(c.dropOnKind).getBehaviour<WorkshopUiSlot>();
            EXPECT_EQ(ui->levelText->text, std::to_string(c.equippedAfter));
            // statLine numbers the kinds from 1 while the equip slots count from 0, hence the
            // added one.
            EXPECT_EQ(ui->descText->text, WorkshopUiSlot::statLine(kind + 1, c.equippedAfter));
            ASSERT_TRUE(ui->previous);
            EXPECT_EQ(ui->previous->getBehaviour<WorkshopItem>(), nullptr) << "the icon cannot be dragged";
        }
    }
}

TEST_F(WorkshopTest, EquipSlotShowsLevelBarAndStats) {
    // The key counts from 1, so tool_4 is the kind shown by equipSlot(3).
    store.setInt("tool_4", 3);
    open();
    auto* ui = equipSlot(3).getBehaviour<WorkshopUiSlot>();
    EXPECT_EQ(ui->levelText->text, "3");
    EXPECT_EQ(ui->progressBar->size, Vec2(1.5f, 0.3f));
    EXPECT_EQ(ui->descText->text, "GLIDE: 20");
    EXPECT_TRUE(ui->levelText->object().activeSelf());
    // A kind still locked keeps the authored look: no icon, hidden parts.
    auto* glove = equipSlot(2).getBehaviour<WorkshopUiSlot>();
    EXPECT_FALSE(glove->previous);
    EXPECT_FALSE(glove->levelText->object().activeSelf());
    struct Row { int id, level; const char* text; };
    // These rows cover ids 1, 2, 3 and 5; id 4 is checked above through the panel's own text.
    for (const Row& r : {Row{1, 1, "SPEED: 18"}, Row{2, 5, "BOOST: 56"}, Row{3, 4, "POWER: 12"},
                         Row{5, 2, "POWER: 30"}})
        EXPECT_EQ(WorkshopUiSlot::statLine(r.id, r.level), r.text);
}

TEST_F(WorkshopTest, BoardRoundTripsThroughTheProfile) {
    struct Row {
        int slot;
        std::string name;
        int level;
        std::string after;
        const char* why;
    };
    const std::vector<Row> rows = {
        {0, "firework", 3, "firework 3", "an item keeps kind and level"},
        {1, "none", 1, "none 0", "an empty slot is written with level 0"},
        {2, "propeller", 5, "propeller 5", "the top level"},
        {3, "rocket", 2, "none 0", "an unknown kind is an empty slot"},
        {4, "glove", 9, "glove 5", "a level past the top is read as the top, the item kept"},
        {5, "umbrella", -3, "umbrella 1", "a level below 1 is read as 1"},
        {6, "locked", 1, "locked 0", "a locked slot stays locked"},
        {7, "none", 0, "none 0", "an open slot past the first four"},
    };
    // The rows go in before open(), and the expected text is what the board writes back after
    // reading them. Input out of range is therefore corrected in the profile too: glove 9 is
    // stored again as glove 5.
    for (const Row& r : rows) storeSlot(r.slot, r.name, r.level);
    store.setInt("slot_name_8", 42);          // a name stored as another kind: the boot default ("locked")
    store.setString("slot_level_9", "three"); // a level stored as another kind: locked slot anyway
    open();
    for (const Row& r : rows) EXPECT_EQ(stored(r.slot), r.after) << r.why;
    EXPECT_EQ(stored(8), "locked 0");
    EXPECT_FALSE(slot(7).locked);
    EXPECT_EQ(slot(7).cover(), nullptr);
    EXPECT_TRUE(slot(6).locked);
    // Built again from what it wrote, the board is the same.
    std::vector<std::string> first;
    // A second build must change nothing, so the corrected values have to be stable when read
    // again. open() makes new canvases each time, which is why the old pair is destroyed first.
    for (int i = 0; i < 16; ++i) first.push_back(stored(i));
    destroy(panel);
    destroy(numbers);
    frames(1);
    open();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(stored(i), first[static_cast<size_t>(i)]) << i;
}

TEST_F(WorkshopTest, MergedItemsLabelGoesAndTheNewOneIsLabelled) {
    open();
    // The lambda searches the label panel afresh at each call, so the count before the drop and
    // the one after it come from the same query.
    auto labels = [&] { return numbers->getBehavioursInChildren<ItemLevelText>().size(); };
    EXPECT_EQ(labels(), 2u);
    drop(0, 1);
    frames(2);
    EXPECT_EQ(labels(), 1u);
    auto* label = numbers->getBehaviourInChildren<ItemLevelText>();
    EXPECT_EQ(label->myText->text, "2");
    // The label must point at the item in slot 1, the drop target, where the merged level-2 wheel
    // now sits.
    EXPECT_EQ(label->myItem.get(), &item(1)->object());
}

// The drag with the real pointer: the item follows it, a drop on an empty slot moves the item, a
// drop outside every slot sends it back.
TEST_F(WorkshopTest, DragFollowsThePointer) {
    engine->input().setScreenSize(720, 1280);
    engine->setPointerPicker(sm::makeCameraPicker());
    open();
    // Slot positions are used directly as canvas coordinates, so this can be called only after
    // open() has built the slots.
    auto at = [&](int i) { return Vec2(slot(i).transform().localPosition()); };
    auto feed = [&](sm::InputEvent::Kind kind, Vec2 canvas) {
        engine->input().feed(sm::InputEvent{kind, engine->input().canvasToPixel(canvas), {}});
        // Each event gets three frames to be handled before the next one is fed.
        frames(3);
    };
    // The pointer is kept for the whole test: finding it again in slot 3 at the end shows that the
    // same item was moved and sent back, not replaced.
    WorkshopItem* wheel = item(0);
    feed(sm::InputEvent::Kind::Down, at(0));
    EXPECT_TRUE(wheel->mouse_down);
    const Vec2 midway(0, 100);
    feed(sm::InputEvent::Kind::Move, midway);
    // World position is brought into the panel's space so it can be compared with the canvas point
    // that was fed.
    const Vec3 local = panel->transform().inverseTransformPoint(wheel->transform().position());
    EXPECT_NEAR(local.x, midway.x, 1.0f);
    EXPECT_NEAR(local.y, midway.y, 1.0f);
    feed(sm::InputEvent::Kind::Move, at(3));
    feed(sm::InputEvent::Kind::Up, at(3));
    EXPECT_EQ(stored(0), "none 0");
    EXPECT_EQ(stored(3), "wheel 1");

    feed(sm::InputEvent::Kind::Down, at(3));
    feed(sm::InputEvent::Kind::Move, Vec2(0, 110)); // the board's caption, outside every slot
    feed(sm::InputEvent::Kind::Up, Vec2(0, 110));
    // The profile would read the same during the glide, but the position checks below need the
    // item to have arrived.
    frames(40);
    EXPECT_EQ(stored(3), "wheel 1");
    EXPECT_EQ(item(3), wheel);
    const Vec3 home = panel->transform().inverseTransformPoint(wheel->transform().position());
    EXPECT_NEAR(home.x, at(3).x, 1.0f);
    EXPECT_NEAR(home.y, at(3).y, 1.0f);
}

} // namespace
} // namespace game::test
