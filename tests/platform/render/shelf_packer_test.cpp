// The text atlas's packer: places stay inside the area and never overlap, a full area says so, and
// clearing starts over.
#include "platform/render/shelf_packer.h"

#include <gtest/gtest.h>

#include <vector>

namespace sm {
namespace {

struct Box {
    int x, y, w, h;
};

// Edges that only touch do not count as overlap, because every comparison is strict. A box at x 0
// with width 100 and one at x 100 fail on 100 < 100, so neighbours on a shelf pass.
bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(ShelfPacker, PlacesStayInsideAndApart) {
    struct Case {
        std::vector<std::pair<int, int>> sizes;
        const char* why;
    };
    // In the last row two boxes 90 wide take 180 of the 256 pixels and a third would end at 270,
    // so six of them need at least three rows.
    const Case cases[] = {
        {{{100, 20}, {100, 20}, {100, 20}}, "equal labels share a shelf"},
        {{{30, 60}, {200, 10}, {50, 60}, {256, 40}, {10, 10}, {256, 9}}, "mixed heights"},
        {{{256, 256}}, "one that fills the area"},
        {{{90, 8}, {90, 8}, {90, 8}, {90, 8}, {90, 8}, {90, 8}}, "rows wrap onto new shelves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ShelfPacker packer(256, 256);
        std::vector<Box> placed;
        for (auto [w, h] : c.sizes) {
            const auto at = packer.add(w, h);
            ASSERT_TRUE(at.has_value()) << w << " x " << h;
            const Box b{at->x, at->y, w, h};
            EXPECT_GE(b.x, 0);
            EXPECT_GE(b.y, 0);
            EXPECT_LE(b.x + b.w, 256);
            EXPECT_LE(b.y + b.h, 256);
            for (const Box& o : placed)
                EXPECT_FALSE(overlap(b, o)) << "(" << b.x << ", " << b.y << ") meets (" << o.x << ", " << o.y << ")";
            placed.push_back(b);
        }
    }
}

TEST(ShelfPacker, RefusesWhatDoesNotFitAndStartsOverWhenCleared) {
    ShelfPacker packer(64, 64);
    EXPECT_FALSE(packer.add(65, 1)) << "wider than the area";
    EXPECT_FALSE(packer.add(0, 5)) << "empty";
    int placed = 0;
    // The loop ends only when add refuses, so a packer that always found room would hang here. Two
    // boxes of 30 take 60 of the 64 pixels each way and a third would need 90, hence four.
    while (packer.add(30, 30))
        ++placed;
    EXPECT_EQ(placed, 4) << "four 30 x 30 fit in 64 x 64";
    EXPECT_FALSE(packer.add(30, 30));
    packer.clear();
    // A request for the whole area can succeed only if clearing dropped all four boxes, and the
    // origin is the one place where it fits.
    const auto again = packer.add(64, 64);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->x, 0);
    EXPECT_EQ(again->y, 0);
}

} // namespace
} // namespace sm
