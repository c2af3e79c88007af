/*
 * Checks how the ranking board numbers its rows and how they scroll past the player. Rows count
 * from the bottom, 45 units apart, and the player's is row 4 of 50, kept apart from the 49
 * invented ones. The first test calls the place and cup functions alone; the others build the
 * board on a level scene, let time run and read labels and positions. The last one taps the button
 * that leaves the board.
 */
#include "economy/leader_board.h"
#include "economy/leader_slot.h"
#include "economy/leaderboard_next_button.h"
#include "economy_fixture.h"
#include "ui/button_impact.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace game::test {
namespace {

TEST(RankingBoard, RowsNumberAroundThePlayersPlace) {
    // "ranking_place" 5000 and 3 "cups": row 4 is the player's.
    struct Case { int row; int place, cups; const char* why; };
    // The cases fit 5047 - row up to row 46 and 5046 - row from row 47. The shift by one leaves
    // 5000 free for the player: row 46 gives 5001 and row 47 gives 4999. Rows below the player
    // show one cup fewer, the rows to be overtaken the same number, and the rows that stay ahead
    // one more.
    for (const Case& c : {Case{0, 5047, 2, "the bottom row"}, Case{3, 5044, 2, "just below the player"},
                          Case{5, 5042, 3, "just above the player before the scroll"},
                          Case{46, 5001, 3, "the last row that ends up below the player"},
                          Case{47, 4999, 4, "the first row ahead of the player"}, Case{49, 4997, 4, "the top row"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LeaderBoard::PlaceOf(5000, c.row, 50, 4), c.place);
        EXPECT_EQ(LeaderBoard::CupsOf(3, c.row, 50, 4), c.cups);
    }
    std::set<int> shown;
    for (int i = 0; i < 50; ++i)
        if (i != 4) shown.insert(LeaderBoard::PlaceOf(5000, i, 50, 4));
    EXPECT_EQ(shown.size(), 49u) << "no two rows share a place";
    EXPECT_FALSE(shown.count(5000)) << "the player's place is the player's";
    // 5043 is what row 4 would get by counting, but that row is the player's, so the number is
    // skipped and not handed to a neighbour.
    EXPECT_FALSE(shown.count(5043));
}

// The board with a row template, the player's row and a splash template, on the level scene with
// a level loader.
struct BoardScene : SprayScene {
    sm::SceneObject* board = nullptr;
    sm::SceneObject* rows = nullptr;
    sm::SceneObject* mine = nullptr;
    LeaderBoard* lb = nullptr;

    BoardScene() : SprayScene(12, true) {
        store.setInt("ranking_place", 5000);
        store.setInt("cups", 3);
        lm->names = {"Ava", "Ben"};
        board = engine->createObject("Board");
        // The board stays inactive until its slots, template and parent are filled in, so that
        // LeaderBoard does not start with empty fields.
        board->setActive(false);
        rows = engine->createObject("Rows", &board->transform());
        mine = row("Mine", &board->transform());
        // 180 is 4 * 45, the height of row 4.
        mine->transform().setLocalPosition(sm::Vec3(0, 180, 0));
        sm::SceneObject* prefab = row("Row", nullptr);
        engine->makeTemplate(*prefab);
        sm::SceneObject* splash = engine->createObject("Splash");
        engine->makeTemplate(*splash);
        lb = board->addBehaviour<LeaderBoard>();
        lb->mySlot = mine;
        lb->slotPrefab = prefab;
        lb->slotParent = rows;
        lb->vfxPrefab = splash;
        board->setActive(true);
        engine->runFrame();
    }
    // The order in which the three texts are created matters: label() finds them by child index, 0
    // for the place, 1 for the name and 2 for the cups.
    sm::SceneObject* row(const char* name, sm::Transform* parent) {
        sm::SceneObject* r = engine->createObject(name, parent);
        auto* slot = r->addBehaviour<LeaderSlot>();
        auto text = [&](const char* n) { return engine->createObject(n, &r->transform())->addBehaviour<sm::Text>(); };
        slot->placeText = text("Place");
        slot->nameText = text("Name");
        slot->valueText = text("Cups");
        return r;
    }
    std::string label(sm::SceneObject* r, size_t i) const { return r->transform().child(i).object().getBehaviour<sm::Text>()->text; }
    // Counts only direct children of the board by name. The template was created without a parent,
    // so it is not counted.
    size_t splashes() const {
        size_t n = 0;
        for (sm::Transform* c : board->transform().children()) n += c->object().name() == "Splash";
        return n;
    }
};

TEST(RankingBoard, TheRowsScrollPastThePlayerAndTheShowEndsOnce) {
    BoardScene s;
    ASSERT_EQ(s.rows->transform().childCount(), 49u);
    EXPECT_EQ(s.label(s.mine, 0), "#5000");
    EXPECT_EQ(s.label(s.mine, 1), "Player");
    EXPECT_EQ(s.label(s.mine, 2), "3");
    // row() gave this object a LeaderSlot like any other row, so its absence shows that the board
    // took it off.
    EXPECT_FALSE(s.mine->getBehaviour<LeaderSlot>()) << "the player's row stays where it was placed";
    sm::SceneObject* bottom = &s.rows->transform().child(0).object();
    EXPECT_EQ(s.label(bottom, 0), "#5047");
    EXPECT_EQ(s.label(bottom, 2), "2");
    const std::string name = s.label(bottom, 1);
    EXPECT_TRUE(name == "Ava" || name == "Ben") << name;

    s.runSeconds(0.4);
    EXPECT_EQ(bottom->transform().localPosition().y, 0) << "the rows wait half a second";
    s.runSeconds(1);
    EXPECT_EQ(s.splashes(), 0u) << "not before the scroll has ended";
    s.runSeconds(8);
    EXPECT_EQ(s.splashes(), 1u) << "one splash, from row 0";
    // Every row ends at its target: 42 rows below the rows that stay ahead (row 47 and up), the 42 the
    // player overtakes one row further still, past the player's own row; those whose target lies
    // below the board were pushed one row further on leaving at the bottom.
    int pushed = 0;
    for (size_t k = 0; k < 49; ++k) {
        // The player's row has no child here, so from child 4 on the row number is one higher:
        // child 3 is row 3 and child 4 is row 5.
        const int i = k < 4 ? static_cast<int>(k) : static_cast<int>(k) + 1;
        const LeaderSlot* slot = s.rows->transform().child(k).object().getBehaviour<LeaderSlot>();
        const bool overtaken = i > 4 && i <= 46;
        // The scroll is 42 rows, or 1890 units. Row 47 ends at 2115 - 1890 = 225, just above the
        // player's 180. Row 46 would end on 180 itself, so it drops one more row to 135. Row 43
        // ends at exactly 0 and is not pushed, while row 42 ends at -45 and is pushed to -90.
        const float target = 45.0f * static_cast<float>(i) - 1890 - (overtaken ? 45.0f : 0.0f);
        const bool wasPushed = target < 0;
        pushed += wasPushed;
        EXPECT_FALSE(slot->pushMe) << "row " << i;
        EXPECT_NEAR(slot->pos, wasPushed ? target - 45 : target, 0.01f) << "row " << i;
        // pos is compared closely, but the drawn position may still be up to 2 units away from it.
        EXPECT_NEAR(s.rows->transform().child(k).object().transform().localPosition().y, slot->pos, 2.0f) << "row " << i;
    }
    // These are rows 0 to 3 and 5 to 42, that is 4 + 38.
    EXPECT_EQ(pushed, 42);
    EXPECT_EQ(s.mine->transform().localPosition().y, 180);
    s.runSeconds(2);
    EXPECT_EQ(s.splashes(), 1u);
}

TEST(RankingBoard, WhenTheScrollEndsThePlacesInViewRunOnUnbrokenPastThePlayer) {
    BoardScene s;
    s.runSeconds(10);
    // The eight rows in view from the top down, the player's among them, and none hidden under it.
    std::map<int, std::string> inView; // row slot -> place
    for (sm::Transform* r : s.rows->transform().children()) {
        const float y = r->localPosition().y;
        const int at = static_cast<int>(std::lround(y / 45));
        if (at < 0 || at >= 8) continue;
        EXPECT_NEAR(y, 45.0f * at, 2.0f) << "settled on a row";
        EXPECT_FALSE(inView.count(at)) << "two rows on row " << at;
        EXPECT_NE(at, 4) << "an invented row rests under the player's, place " << s.label(&r->object(), 0);
        inView[at] = s.label(&r->object(), 0);
    }
    // The player's row hangs on the board and not under Rows, so the loop above cannot find it and
    // it is added by hand. Slots 5 to 7 then hold rows 47 to 49, and slots 0 to 3 hold rows 43 to
    // 46.
    inView[4] = s.label(s.mine, 0);
    std::vector<std::string> read;
    // The map is ordered from the bottom slot up, so it is walked backwards to read the places
    // from the top.
    for (auto it = inView.rbegin(); it != inView.rend(); ++it) read.push_back(it->second);
    const std::vector<std::string> expected = {"#4997", "#4998", "#4999", "#5000", "#5001", "#5002", "#5003", "#5004"};
    EXPECT_EQ(read, expected);
}

TEST(RankingBoard, TheNextButtonLoadsTheNextLevelHalfASecondLater) {
    BoardScene s;
    sm::SceneObject* next = s.engine->createObject("Next");
    next->addBehaviour<ButtonImpact>();
    next->addBehaviour<LeaderboardNextButton>();
    s.engine->runFrame();
    next->getBehaviour<ButtonImpact>()->tap_completed = true;
    s.runSeconds(0.4);
    EXPECT_FALSE(s.loadedLevel()) << "not yet, and the scroll has not ended either";
    // A second tap while the first is still waiting. The level must be loaded 0.6 s after the
    // first tap, so this one may not start the half second again.
    next->getBehaviour<ButtonImpact>()->tap_completed = true;
    s.runSeconds(0.2);
    EXPECT_TRUE(s.loadedLevel());
}

} // namespace
} // namespace game::test
