// Bullet meets the bodies in the order of their places in the scene. The places are kept from step to
// step until the hierarchy changes: after a rename, a sibling moved, a re-parenting or a removal, the
// order must be the one a scene built that way from the start gets.
#include "physics_fixture.h"

#include "platform/physics/physics_world.h"
#include "platform/scene_object.h"

#include <algorithm>
#include <functional>
#include <map>

namespace sm::test {
namespace {

// One object of a scene: its label (kept in its tag, which is no part of its place), its name, the
// label of its parent (empty: a root), and whether it is a body.
struct Node {
    std::string label, name, parent;
    bool body = true;
};
using Built = std::map<std::string, SceneObject*>;

struct OrderTest : PhysicsTest {
    // Builds the objects in the order given; the bodies are added afterwards (last first when `bodiesBackwards`), so
    // Bullet's lists start from a history of their own.
    Built build(const std::vector<Node>& nodes, bool bodiesBackwards) {
        Built out;
        float x = 0;
        for (const Node& n : nodes) {
            Transform* parent = n.parent.empty() ? nullptr : &out.at(n.parent)->transform();
            SceneObject* o = engine.createObject(n.name, parent);
            o->transform().setPosition(Vec3(x += 3, 10, 0));
            o->setTag(n.label);
            out[n.label] = o;
        }
        std::vector<const Node*> bodies;
        for (const Node& n : nodes)
            if (n.body) bodies.push_back(&n);
        if (bodiesBackwards) std::reverse(bodies.begin(), bodies.end());
        for (const Node* n : bodies) {
            box(out.at(n->label), Vec3(0.5f));
            body(out.at(n->label));
        }
        return out;
    }

    // The labels of the moving bodies in the order Bullet steps them.
    static std::vector<std::string> bulletOrder() {
        std::vector<std::string> out;
        const auto& list = physics_detail::PhysicsWorld::current()->world().getNonStaticRigidBodies();
        for (int i = 0; i < list.size(); ++i) {
            const physics_detail::Tag t = physics_detail::tagOf(list[i]);
            if (t.kind == physics_detail::kBodyRecord) out.push_back(t.body->rb->object().tag());
        }
        return out;
    }
};

std::vector<Node> sameNamed(int n, const std::string& parent) {
    std::vector<Node> out;
    if (!parent.empty()) out.push_back({parent, parent, "", false});
    for (int i = 0; i < n; ++i) out.push_back({"K" + std::to_string(i), "k", parent});
    return out;
}

struct Case {
    const char* what;
    std::vector<Node> before;
    std::function<void(Built&, Engine&)> edit;
    std::vector<Node> after;
};

TEST_F(OrderTest, AfterAHierarchyEditBodiesStepInTheOrderOfASceneBuiltThatWay) {
    std::vector<Node> lessOne = sameNamed(12, "r");
    lessOne.erase(lessOne.begin() + 1);
    std::vector<Node> rootsLessOne = sameNamed(12, "");
    rootsLessOne.erase(rootsLessOne.begin());
    const std::vector<Case> cases = {
        {"a rename", {{"A", "a", ""}, {"B", "b", ""}, {"C", "c", ""}},
         [](Built& b, Engine&) { b["A"]->setName("z"); },
         {{"B", "b", ""}, {"C", "c", ""}, {"A", "z", ""}}},
        {"a sibling moved", {{"P", "p", "", false}, {"W1", "w", "P"}, {"W2", "w", "P"}},
         [](Built& b, Engine&) { b["W2"]->transform().setSiblingIndex(0); },
         {{"P", "p", "", false}, {"W2", "w", "P"}, {"W1", "w", "P"}}},
        {"a re-parenting", {{"P", "p", "", false}, {"Q", "q", "", false}, {"X", "x", "P"}, {"Y", "x", "Q"}},
         [](Built& b, Engine&) { b["X"]->transform().setParent(&b["Q"]->transform()); },
         {{"P", "p", "", false}, {"Q", "q", "", false}, {"Y", "x", "Q"}, {"X", "x", "Q"}}},
        {"a body added to an object in place", {{"A", "a", ""}, {"B", "b", "", false}, {"C", "c", ""}},
         [](Built& b, Engine&) {
             b["B"]->addBehaviour<BoxCollider>()->setSize(Vec3(0.5f));
             b["B"]->addBehaviour<RigidBody>();
         },
         {{"A", "a", ""}, {"B", "b", ""}, {"C", "c", ""}}},
        // Eleven same-named siblings left: "k#10" sorts before "k#2", so the renumbering reorders.
        {"a removal among siblings", sameNamed(12, "r"), [](Built& b, Engine& e) { e.destroy(b["K0"]); }, lessOne},
        {"a removal among roots", sameNamed(12, ""), [](Built& b, Engine& e) { e.destroy(b["K0"]); }, rootsLessOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> edited, before;
        {
            Built b = build(c.before, false);
            steps(2);
            before = bulletOrder();
            c.edit(b, engine);
            steps(2);
            edited = bulletOrder();
            // The edit may have removed one of them: only what is still in the scene is cleared.
            for (SceneObject* r : engine.roots()) engine.destroy(r);
            steps(1);
        }
        build(c.after, true);
        steps(2);
        const std::vector<std::string> fresh = bulletOrder();
        EXPECT_EQ(edited, fresh);
        std::erase_if(before, [&](const std::string& l) { return std::find(fresh.begin(), fresh.end(), l) == fresh.end(); });
        EXPECT_NE(before, fresh) << "the edit changes the order";
        for (SceneObject* r : engine.roots()) engine.destroy(r);
        steps(1);
    }
}

// Contacts are met in the order of their objects' places too. A static object is ranked when it first
// touches something; one that stops touching while new places are ranked before it must come back
// in its new place.
TEST_F(OrderTest, AStaticObjectTouchingAgainTakesItsPlaceAmongThoseRankedMeanwhile) {
    const auto slab = [&](const std::string& name, float x) {
        SceneObject* o = engine.createObject(name);
        o->transform().setPosition(Vec3(x, 0, 0));
        box(o, Vec3(2, 1, 2));
        return o;
    };
    const auto crate = [&](const std::string& name, float x, float length) {
        SceneObject* o = engine.createObject(name);
        o->transform().setPosition(Vec3(x, 0.9f, 0));
        box(o, Vec3(length, 0.8f, 0.8f));
        body(o);
        return o;
    };
    const auto placeOf = [](const btCollisionObject* o) {
        const physics_detail::Tag t = physics_detail::tagOf(o);
        const Transform* tr = t.kind == physics_detail::kBodyRecord ? t.body->transform : &t.collider->collider->transform();
        return tr->object().name() + "#0/";
    };
    const auto contactsInOrder = [&] {
        btDispatcher& d = *physics_detail::PhysicsWorld::current()->world().getDispatcher();
        std::vector<std::pair<std::string, std::string>> keys;
        for (int i = 0; i < d.getNumManifolds(); ++i) {
            const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
            keys.emplace_back(placeOf(m->getBody0()), placeOf(m->getBody1()));
        }
        return keys;
    };
    // Everything is built first: the hierarchy stays as it is, so the places ranked so far hold.
    slab("s", 0);
    slab("b", 20);
    slab("c", 4);
    SceneObject* plank = crate("x1", 0, 4); // on "s" alone, then across "s" and "c"
    std::vector<SceneObject*> later = {crate("x2", 20, 0.8f), crate("x3", 4.6f, 0.8f)};
    const auto drop = [](SceneObject* o, float x, float y) {
        o->transform().setPosition(Vec3(x, y, 0));
        o->getBehaviour<RigidBody>()->setVelocity(Vec3(0));
    };
    for (SceneObject* o : later) drop(o, o->transform().position().x, 100);
    steps(10);
    ASSERT_EQ(contactsInOrder().size(), 1u);
    drop(plank, 0, 100);
    steps(10);
    ASSERT_TRUE(contactsInOrder().empty()) << "the plank left the slab";
    // Two slabs ranked before "s" while it touches nothing.
    drop(later[0], 20, 0.9f);
    drop(later[1], 4.6f, 0.9f);
    steps(10);
    ASSERT_EQ(contactsInOrder().size(), 2u);
    drop(plank, 2, 0.9f);
    steps(5);
    const auto keys = contactsInOrder();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << keys[0].second << " " << keys[1].second;
}

} // namespace
} // namespace sm::test
