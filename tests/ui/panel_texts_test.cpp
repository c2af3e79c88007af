// Every canvas of every scene, as the content builds it: two texts of one canvas never print over
// each other, unless the game shows them one at a time (the table below says which and why). The
// labels that stay in view over every panel (the coin counter, the corner caption, the duel's speed)
// are held against every other canvas the same way. And every button that plays a rewarded ad shows
// whether one is ready.
#include "boot/boot_fixture.h"
#include "duel/duel_button.h"
#include "economy/get_skin_button.h"
#include "economy/restart_button.h"
#include "economy/shop_button.h"
#include "economy/shop_slot.h"
#include "economy/spin_button.h"
#include "economy/victory_button.h"
#include "platform/render/canvas.h"
#include "platform/render/image.h"
#include "platform/render/text.h"
#include "platform/render/text_raster.h"
#include "platform/scene_object.h"
#include "services/ad_checker.h"
#include "workshop/buy_tool_button.h"

#include <array>
#include <functional>
#include <set>

namespace game::test {
namespace {

using Quad = std::array<sm::Vec2, 4>;

struct Label {
    std::string canvas;
    std::string path;   // from the canvas, by object names
    Quad box;           // where the text's letters land, in its canvas's units
    bool image = false; // an image of a canvas that stays over every panel (the coin counter's icon)
};

// Pairs shown one at a time, by canvas and paths; the order within a pair does not matter.
struct Allowed {
    const char* canvas;
    const char* a;
    const char* b;
    const char* why;
};
const Allowed kAllowed[] = {
    {"countdown_canvas", "ready", "set", "the countdown shows one caption at a time"},
    {"countdown_canvas", "ready", "go", "the countdown shows one caption at a time"},
    {"countdown_canvas", "set", "go", "the countdown shows one caption at a time"},
    {"House Ad", "Countdown", "Close/X", "the house ad's countdown empties when its close button shows"},
    {"draw_UI_canvas", "case_bar/start_button/Label", "StartHint/Line",
     "the line saying why start is missing shows only while the start button is hidden"},
};

// Labels that stay in view over every other canvas of the scene (the coin counter, the corner caption,
// the duel's speed from "go" on), held against every canvas; the panels under which some of them are
// hidden; and the pairs that never show together because the panel is not used where the label is.
bool alwaysOn(const Label& l) {
    return l.canvas == "coins_canvas" || l.canvas == "corner_canvas" || l.canvas + "/" + l.path == "countdown_canvas/speed";
}
const std::set<std::string> kFullPanels = {"shop_canvas", "workshop_canvas", "spinCanvas", "leaderboardCanvas"};
const std::set<std::string> kHiddenUnderFullPanels = {"corner_canvas/LevelCaption", "countdown_canvas/speed"};
const Allowed kNeverTogether[] = {
    {"countdown_canvas", "speed", "win_UI_canvas", "a duel ends on its own win panel, not the level's"},
    {"countdown_canvas", "speed", "skinOfferCanvas", "the skin offer follows a won level, never a duel"},
};

bool allowed(const Label& a, const Label& b) {
    for (const Allowed& p : kNeverTogether)
        for (const auto& [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}})
            if (x->canvas == p.canvas && x->path == p.a && y->canvas == p.b) return true;
    for (const Allowed& p : kAllowed)
        if (a.canvas == p.canvas && b.canvas == p.canvas &&
            ((a.path == p.a && b.path == p.b) || (a.path == p.b && b.path == p.a)))
            return true;
    return false;
}

// Separating axes of two convex quads; boxes that only touch do not overlap.
bool overlap(const Quad& p, const Quad& q) {
    for (const Quad* shape : {&p, &q})
        for (size_t i = 0; i < 4; ++i) {
            const sm::Vec2 edge = (*shape)[(i + 1) % 4] - (*shape)[i];
            const sm::Vec2 axis(-edge.y, edge.x);
            float pMin = 1e30f, pMax = -1e30f, qMin = 1e30f, qMax = -1e30f;
            for (const sm::Vec2& v : p) {
                pMin = std::min(pMin, glm::dot(v, axis));
                pMax = std::max(pMax, glm::dot(v, axis));
            }
            for (const sm::Vec2& v : q) {
                qMin = std::min(qMin, glm::dot(v, axis));
                qMax = std::max(qMax, glm::dot(v, axis));
            }
            const float slack = 0.5f * glm::length(axis); // half a canvas unit
            if (pMax <= qMin + slack || qMax <= pMin + slack) return false;
        }
    return true;
}

// Where a text's letters land in its local units, laid out as the renderer lays them out (at one
// texel a unit): centred on its box, or along one side of it, and as wide as the letters are, which
// may be wider than the box. A text filled in at run time (empty here) counts with its whole box.
sm::Rect drawnRect(const sm::Text& text) {
    const sm::Rect box = text.rect();
    if (text.text.empty()) return box;
    sm::TextRasterRequest req;
    req.text = text.text;
    req.font = text.font;
    req.pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize)));
    req.align = static_cast<int>(text.alignment);
    req.wrapWidth = text.wrap ? std::max(1, static_cast<int>(box.width)) : 0;
    req.lineSpacing = text.lineSpacing;
    sm::TextRaster raster;
    std::string error;
    if (!sm::rasterizeText(req, raster, error)) {
        ADD_FAILURE() << error;
        return box;
    }
    const float scale = text.fontSize / static_cast<float>(req.pixelSize);
    const float w = static_cast<float>(raster.width) * scale, h = static_cast<float>(raster.height) * scale;
    const float x = text.alignment == sm::TextAlign::Left    ? box.x
                    : text.alignment == sm::TextAlign::Right ? box.x + box.width - w
                                                             : box.x + (box.width - w) / 2;
    return {x, box.y + (box.height - h) / 2, w, h};
}

Quad inCanvas(const sm::Transform& element, const sm::Transform& canvas, const sm::Rect& r) {
    const sm::Vec2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    Quad q;
    for (size_t k = 0; k < 4; ++k) {
        const sm::Vec3 local = canvas.inverseTransformPoint(element.transformPoint(sm::Vec3(corners[k], 0)));
        q[k] = sm::Vec2(local.x, local.y);
    }
    return q;
}

bool alwaysOn(const Label& l);

void collect(const sm::Transform& t, const sm::Transform& canvas, const std::string& canvasName,
             const std::string& path, std::vector<Label>& out) {
    for (const sm::Transform* child : t.children()) {
        const sm::SceneObject& o = child->object();
        if (o.getBehaviour<sm::Canvas>()) continue; // a canvas of its own
        const std::string here = path.empty() ? o.name() : path + "/" + o.name();
        if (const sm::Text* text = o.getBehaviour<sm::Text>())
            out.push_back({canvasName, here, inCanvas(*child, canvas, drawnRect(*text))});
        // The counter and the corner button stay over every panel: no panel's text goes under them.
        if (const sm::Image* img = o.getBehaviour<sm::Image>(); img && img->enabled() && o.activeSelf()) {
            // With a little room around it, so that no letter touches it either.
            const sm::Rect r = img->rect();
            const float room = 8 / std::max(1e-6f, std::abs(child->lossyScale().x));
            const sm::Rect roomy{r.x - room, r.y - room, r.width + 2 * room, r.height + 2 * room};
            Label picture{canvasName, here, inCanvas(*child, canvas, roomy), true};
            if (alwaysOn(picture)) out.push_back(picture);
        }
        collect(*child, canvas, canvasName, here, out);
    }
}

void collectScene(const sm::Transform& t, std::vector<Label>& out) {
    if (t.object().getBehaviour<sm::Canvas>()) {
        collect(t, t, t.object().name(), "", out);
        return;
    }
    for (const sm::Transform* child : t.children())
        collectScene(*child, out);
}

std::string describe(const Label& a, const Label& b) {
    return a.canvas + "/" + a.path + " and " + b.canvas + "/" + b.path;
}

// Builds each scene of the content in turn, without hooks, and hands its root objects over.
void forEachScene(const std::function<void(const std::vector<sm::SceneObject*>&)>& look) {
    sm::PrefsStore store;
    ASSERT_TRUE(store.open(":memory:").ok);
    Launch launch(store);
    ASSERT_GT(sm::Content::sceneCount(), 30);
    for (int index = 0; index < sm::Content::sceneCount(); ++index) {
        SCOPED_TRACE(sm::Content::sceneName(index));
        std::vector<sm::SceneObject*> roots;
        std::string error;
        {
            sm::Engine::HookSuspension quiet;
            ASSERT_TRUE(sm::Content::buildScene(index, roots, error)) << error;
        }
        look(roots);
        launch.engine->unloadSceneObjects();
    }
}

void walk(const sm::Transform& t, const std::function<void(const sm::SceneObject&)>& visit) {
    visit(t.object());
    for (const sm::Transform* child : t.children()) walk(*child, visit);
}

TEST(PanelTexts, NoTwoTextsOfACanvasPrintOverEachOther) {
    forEachScene([](const std::vector<sm::SceneObject*>& roots) {
        std::vector<Label> labels;
        for (sm::SceneObject* root : roots)
            collectScene(root->transform(), labels);
        ASSERT_FALSE(labels.empty());
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j) {
                const Label& a = labels[i];
                const Label& b = labels[j];
                const bool sameCanvas = a.canvas == b.canvas;
                if (!sameCanvas && !alwaysOn(a) && !alwaysOn(b)) continue; // panels shown one at a time
                if (a.image && (b.image || sameCanvas)) continue;           // the counter's own pill
                if (b.image && sameCanvas) continue;
                if (!overlap(a.box, b.box) || allowed(a, b)) continue;
                // A label over every panel may share a place with a full panel's text if it hides there.
                const Label& on = alwaysOn(a) ? a : b;
                const Label& under = &on == &a ? b : a;
                if (!sameCanvas && kFullPanels.count(under.canvas) &&
                    kHiddenUnderFullPanels.count(on.canvas + "/" + on.path))
                    continue;
                ADD_FAILURE() << describe(a, b) << " overlap";
            }
    });
}

TEST(RewardedButtonLooks, EveryRewardedButtonShowsWhetherItsAdIsReady) {
    // The button itself, or its ad mark where the button does other things too (a free spin, a
    // duel offered after a win, an owned driver); the workshop's unlock tile gets its own when it is
    // offered (the workshop's tests).
    forEachScene([](const std::vector<sm::SceneObject*>& roots) {
        std::set<std::string> found;
        const auto checked = [](const sm::SceneObject& o) { return o.getBehaviour<AdChecker>() != nullptr; };
        const auto markChecked = [&](const sm::SceneObject& o) {
            bool any = false;
            walk(o.transform(), [&](const sm::SceneObject& d) { any = any || (&d != &o && checked(d)); });
            return any;
        };
        for (const sm::SceneObject* root : roots)
            walk(root->transform(), [&](const sm::SceneObject& o) {
                const auto expect = [&](const char* what, bool ok) {
                    found.insert(what);
                    EXPECT_TRUE(ok) << what << " (" << o.name() << ")";
                };
                if (auto* b = o.getBehaviour<VictoryButton>(); b && b->watchAd) expect("GET xN", checked(o));
                if (auto* b = o.getBehaviour<RestartButton>(); b && (b->skipLevel || b->pvpRestart))
                    expect(b->skipLevel ? "SKIP" : "TRY AGAIN", checked(o));
                if (auto* b = o.getBehaviour<ShopButton>(); b && !b->unlock) expect("the shop's +100", checked(o));
                if (auto* b = o.getBehaviour<BuyToolButton>(); b && !b->unlock) expect("the workshop's +100", checked(o));
                if (o.getBehaviour<GetSkinButton>()) expect("GET IT", checked(o));
                if (auto* b = o.getBehaviour<SpinButton>(); b && !b->noThanks)
                    expect("the spin for an ad", b->adIcon && checked(*b->adIcon));
                if (auto* b = o.getBehaviour<DuelButton>(); b && b->accept)
                    expect("RACE", o.transform().childCount() > 0 && checked(o.transform().child(0).object()));
                if (auto* b = o.getBehaviour<ShopSlot>(); b && b->mySlotKey == "skin_item_")
                    expect("an offered driver slot", markChecked(o));
            });
        // Level scenes have every one of them; the loading scene has none.
        if (!found.empty()) {
            EXPECT_EQ(found.size(), 9u);
        }
    });
}

TEST(PanelTexts, TheOverlapTestTellsTouchingFromOverlapping) {
    // The check itself, on boxes whose answer is known: side by side, one unit apart, crossed, and a
    // box turned by 45 degrees that reaches into another only with its corner.
    const auto box = [](float x, float y, float w, float h) {
        return Quad{sm::Vec2(x, y), sm::Vec2(x + w, y), sm::Vec2(x + w, y + h), sm::Vec2(x, y + h)};
    };
    const float r = 50 * std::sqrt(2.0f);
    const Quad diamond{sm::Vec2(0, -r), sm::Vec2(r, 0), sm::Vec2(0, r), sm::Vec2(-r, 0)};
    struct Case {
        const char* why;
        Quad a, b;
        bool overlaps;
    };
    const Case cases[] = {
        {"touching edges", box(0, 0, 100, 40), box(100, 0, 100, 40), false},
        {"one unit apart", box(0, 0, 100, 40), box(0, 41, 100, 40), false},
        {"two units into each other", box(0, 0, 100, 40), box(98, 10, 100, 40), true},
        {"crossed", box(-50, -5, 100, 10), box(-5, -50, 10, 100), true},
        {"a diamond's bounding box reaches the box, the diamond does not", diamond, box(40, 40, 50, 50), false},
        {"a diamond's corner inside the box", diamond, box(60, -10, 50, 20), true},
    };
    for (const Case& c : cases) EXPECT_EQ(overlap(c.a, c.b), c.overlaps) << c.why;
}

} // namespace
} // namespace game::test
