/*
 * Tests how authored JSON content is checked, recorded and turned into scenes. A test writes
 * build.json, scenes and templates into its own temporary folder, then calls Content::open, which
 * checks them and hands back an error text, and after that loadFirst, which builds the objects.
 * Serious faults make open fail, while a bad behaviour field only adds a warning and keeps its
 * default. Opening with a record path lets later launches skip the check as long as nothing
 * changed. The Recorder behaviour writes its hook calls into a shared journal, which shows what
 * ran and in what order.
 */
#include "recorder.h"

#include "platform/content.h"
#include "platform/layers.h"
#include "platform/log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sm::test {
namespace {

namespace fs = std::filesystem;

// Gives each test an engine and an empty content folder. The process id and the test name are in
// the path, so tests running in parallel do not share files. Recorder must be registered before
// content names it, as an unknown behaviour type makes open fail.
struct ContentTest : ::testing::Test {
    Engine engine;
    fs::path dir;
    ContentTest() {
        BehaviourTypes::add<Recorder>("Recorder");
        journal().clear();
        dir = fs::path(::testing::TempDir()) / ("content_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
    }
    ~ContentTest() override { fs::remove_all(dir); }
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // The argument is pasted in as raw JSON list items, so callers bring the quotes: "a", "b"
    // gives {"scenes": ["a", "b"]}. An item is the file name in scenes/ without .json, not the
    // scene's own name.
    void writeBuild(const std::string& scenes) { write("build.json", R"({"scenes": [)" + scenes + "]}"); }
};

TEST_F(ContentTest, MalformedFilesNameTheFileAndThePlace) {
    struct Case { const char* file; const char* text; const char* expect; const char* why; };
    const Case cases[] = {
        {"scenes/a.json", "{\"name\": \"A\",\n \"objects\": [ {\"name\": } ]}",
         "a.json:2:", "syntax error with line"},
        {"scenes/a.json", R"({"name": "A", "objects": [{"behaviours": [{"type": "Nope"}]}]})",
         "/objects/0/behaviours/0/type: unknown behaviour type 'Nope'", "unknown type"},
        {"scenes/a.json", R"({"name": "A", "objects": [{"template": "missing"}]})", "/objects/0/template",
         "unknown template"},
        {"scenes/a.json", R"({"objects": []})", "every scene needs a name", "scene without a name"},
        {"scenes/a.json", R"({"name": "A", "objects": [{"position": [1, 2]}]})", "/objects/0/position",
         "bad vector"},
        {"scenes/a.json", R"({"name": "A", "objects": [{"position": [1, 2, 4e717]}]})",
         "a.json: ", "a number past a double"},
        {"scenes/a.json", R"({"name": "A", "objects": [{"template": "t"}]})", "t.json: at /children/0/layer",
         "fault inside a template"},
    };
    write("templates/t.json", R"({"name": "T", "children": [{"layer": "NoSuchLayer"}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        writeBuild("\"a\"");
        write(c.file, c.text);
        // The faulty template may exist only for its own row: files in templates/ are checked
        // along with the scenes, so its error could hide the one another row expects.
        if (std::string(c.why) != "fault inside a template") fs::remove(dir / "templates/t.json");
        else write("templates/t.json", R"({"name": "T", "children": [{"layer": "NoSuchLayer"}]})");
        std::string error;
        EXPECT_FALSE(Content::open(dir.string(), error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}

// Faults the file system reports (names too long, a folder that is a file or cannot be read) and
// nesting that would exhaust the stack are errors that name the file, never a crash.
TEST_F(ContentTest, FileSystemFaultsAndDeepNestingAreErrorsNamingTheFile) {
    // Builds 5001 nested objects: one outer, then 5000 children each opened inside the last, then
    // as many closing brackets. The text stays valid JSON, so it is the depth that gets it
    // refused.
    std::string deep = R"({"name": "D")";
    for (int i = 0; i < 5000; ++i)
        deep += R"(, "children": [{"name": "D")";
    for (int i = 0; i < 5000; ++i)
        deep += "}]";
    deep += "}";
    struct Case {
        std::string scene;
        std::string expect;
        const char* why;
    };
    const Case cases[] = {
        {R"({"name": "A", "objects": [{"template": ")" + std::string(300, 'x') + R"("}]})",
         "no template named", "a template name longer than a file name may be"},
        {R"({"name": "A", "objects": [)" + deep + "]}", "nested more than 64 deep",
         "children thousands deep"},
        {R"({"name": "A", "objects": []})", "templates: cannot be read", "templates is a file"},
        {R"({"name": "A", "objects": []})", "templates: cannot be read", "templates cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(dir / "templates");
        fs::create_directories(dir / "templates");
        const std::string why = c.why;
        if (why == "templates is a file") {
            fs::remove_all(dir / "templates");
            write("templates", "not a folder");
        }
        if (why == "templates cannot be read") {
            fs::permissions(dir / "templates", fs::perms::none);
            if (::geteuid() == 0) continue; // root reads it regardless
        }
        writeBuild("\"a\"");
        write("scenes/a.json", c.scene);
        std::string error;
        EXPECT_FALSE(Content::open(dir.string(), error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // Without its permissions back the folder could not be listed, and so not cleaned up by
        // the next row or the destructor.
        fs::permissions(dir / "templates", fs::perms::owner_all);
    }
    std::string error;
    // 300 characters exceed the 255 bytes that common file systems allow for a name, so the system
    // reports a fault other than a missing file.
    EXPECT_FALSE(Content::open((dir / std::string(300, 'c')).string(), error))
        << "a --content with a long name";
    EXPECT_NE(error.find("build.json: cannot be read"), std::string::npos) << error;
}

// The defaults are neither 0 nor -1, which is what -2^63 and 2^64 - 1 become when cut down to a
// 32-bit int, so a wrapped value cannot pass for a kept default.
struct Numbers : Behaviour {
    float speed = 1;
    int count = 2;
    static constexpr auto fields =
        std::tuple{field("speed", &Numbers::speed), field("count", &Numbers::count)};
};

// Authored numbers are checked in the field's own type: a double beyond a float, or an integer beyond
// an int, is refused (warned, default kept) rather than turned into infinity or wrapped.
TEST_F(ContentTest, NumbersBeyondTheFieldsTypeAreRefused) {
    BehaviourTypes::add<Numbers>("Numbers");
    struct Case {
        const char* fields;
        float speed;
        int count;
        int warnings;
    };
    // The largest float is about 3.4e38, so 3.25e38 fits while 1e39 and 1e308 do not, though a
    // double holds them. 2147483647 is the largest int and 2147483648 is one past it. The last two
    // rows are the lowest signed and the highest unsigned 64-bit numbers.
    const Case cases[] = {
        {R"("speed": 1e308)", 1, 2, 1},
        {R"("speed": -1e39)", 1, 2, 1},
        {R"("speed": 3.25e38, "count": 2147483647)", 3.25e38f, 2147483647, 0},
        {R"("count": 2147483648)", 1, 2, 1},
        {R"("count": -9223372036854775808)", 1, 2, 1},
        {R"("count": 18446744073709551615)", 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        write("scenes/a.json",
              std::string(R"({"name": "A", "objects": [{"name": "X", "behaviours": [{"type": "Numbers", )") +
                  c.fields + "}]}]}");
        writeBuild("\"a\"");
        std::string error;
        // The counter runs on from row to row, so only the difference belongs to this one.
        const int before = log::warningCount();
        ASSERT_TRUE(Content::open(dir.string(), error)) << error;
        EXPECT_EQ(log::warningCount() - before, c.warnings);
        ASSERT_TRUE(engine.scenes().loadFirst(0, error)) << error;
        auto* n = engine.find("X")->getBehaviour<Numbers>();
        EXPECT_EQ(n->speed, c.speed);
        EXPECT_EQ(n->count, c.count);
    }
    // Position, scale and layer belong to the object itself, not to a behaviour. A value out of
    // range there makes open fail instead of keeping a default with a warning; 4294967296 is 2^32,
    // which would wrap to layer 0 in 32 bits.
    for (const char* common :
         {R"("position": [0, 1e308, 0])", R"("scale": 1e300)", R"("layer": 4294967296)"}) {
        SCOPED_TRACE(common);
        write("scenes/a.json", std::string(R"({"name": "A", "objects": [{"name": "X", )") + common + "}]}");
        std::string error;
        EXPECT_FALSE(Content::open(dir.string(), error));
        EXPECT_NE(error.find("a.json: at /objects/0/"), std::string::npos) << error;
    }
}

TEST_F(ContentTest, ScenesBuildWithForwardReferencesTemplatesAndOverrides) {
    write("templates/coin.json", R"({"name": "Coin", "tag": "coin", "behaviours": [{"type": "Recorder", "label": "coin"}],
        "children": [{"name": "Glow", "id": "glow"}]})");
    // Boss points at the id late before that object has been read, so the reference can only be
    // resolved once the later objects exist. Gold takes the coin template but brings its own name
    // and position, and its override, keyed by behaviour type, changes one field of the template's
    // Recorder.
    write("scenes/a.json", R"({"name": "Level A", "objects": [
        {"name": "Boss", "behaviours": [{"type": "Recorder", "label": "boss", "target": "late"}]},
        {"template": "coin", "name": "Gold", "position": [1, 2, 3], "override": {"Recorder": {"label": "gold"}}},
        {"name": "Late", "id": "late", "active": false, "children": [{"name": "Kid"}]}]})");
    writeBuild("\"a\"");
    std::string error;
    ASSERT_TRUE(Content::open(dir.string(), error)) << error;
    EXPECT_TRUE(journal().empty()) << "checking content at open runs no hooks";
    ASSERT_TRUE(engine.scenes().loadFirst(0, error)) << error;
    EXPECT_EQ(engine.scenes().activeName(), "Level A");
    SceneObject* boss = engine.find("Boss");
    ASSERT_NE(boss, nullptr);
    auto* r = boss->getBehaviour<Recorder>();
    ASSERT_TRUE(r->target);
    EXPECT_EQ(r->target->name(), "Late") << "a reference to an object later in the file";
    SceneObject* gold = engine.find("Gold");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->getBehaviour<Recorder>()->label, "gold");
    EXPECT_EQ(gold->tag(), "coin");
    EXPECT_EQ(gold->transform().position(), Vec3(1, 2, 3));
    EXPECT_NE(gold->findChild("Glow"), nullptr);
    // Hooks ran for active objects only, after every object existed.
    EXPECT_EQ(journal(), (std::vector<std::string>{"boss.create", "boss.enable", "gold.create", "gold.enable"}));
}

// A launch skips the checks only for content that this binary checked before, byte for byte, and
// builds its scenes as before; a changed file, a damaged record or a warning means checking again.
TEST_F(ContentTest, ContentCheckedBeforeIsNotCheckedAgainUntilAFileChanges) {
    // The record lies beside the content folder, so the fixture's clean-up does not reach it and
    // the test removes it at both ends. One left over from an earlier run could let the first open
    // skip the check.
    const std::string record = dir.string() + "_checked.json";
    fs::remove(record);
    write("templates/coin.json", R"({"name": "Coin", "behaviours": [{"type": "Recorder", "label": "coin"}]})");
    write("scenes/a.json", R"({"name": "Level A", "objects": [
        {"name": "Boss", "behaviours": [{"type": "Recorder", "label": "boss", "target": "late"}]},
        {"template": "coin", "name": "Gold"}, {"name": "Late", "id": "late"}]})");
    write("scenes/b.json", R"({"name": "Level B", "objects": [{"name": "Other"}]})");
    writeBuild("\"a\", \"b\"");
    std::string error;
    ASSERT_TRUE(Content::open(dir.string(), error, record)) << error;
    ASSERT_TRUE(fs::exists(record)) << "checked content is recorded";
    // Nothing has changed since, so this open goes by the record. The scene built afterwards must
    // still have its references and templates resolved, which shows that skipping the check skips
    // no part of the building.
    ASSERT_TRUE(Content::open(dir.string(), error, record)) << error;
    EXPECT_EQ(Content::sceneName(1), "Level B") << "names come from the record";
    ASSERT_TRUE(engine.scenes().loadFirst(0, error)) << error;
    SceneObject* boss = engine.find("Boss");
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(boss->getBehaviour<Recorder>()->target);
    EXPECT_EQ(boss->getBehaviour<Recorder>()->target->name(), "Late");
    EXPECT_EQ(engine.find("Gold")->getBehaviour<Recorder>()->label, "coin");

    struct Case { const char* file; const char* text; const char* expect; };
    for (const Case& c : {Case{"scenes/b.json", R"({"name": "Level B", "objects": [{"behaviours": [{"type": "Nope"}]}]})",
                               "unknown behaviour type 'Nope'"},
                          Case{"templates/coin.json", R"({"name": "Coin", "layer": "NoSuchLayer"})", "coin.json: at /layer"}}) {
        SCOPED_TRACE(c.file);
        // Keeps the good text so that the file can be put back byte for byte; the next row must
        // fail for its own fault alone.
        const std::string good = [&] {
            std::ifstream in(dir / c.file);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        write(c.file, c.text);
        EXPECT_FALSE(Content::open(dir.string(), error, record));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        write(c.file, good);
    }
    std::ofstream(record) << "{not json";
    EXPECT_TRUE(Content::open(dir.string(), error, record)) << "a damaged record only costs a check: " << error;
    EXPECT_TRUE(Content::open(dir.string(), error, record)) << error;
    fs::remove(record);
}

// A record of checked content that is damaged (wrong types, no file at all but a folder or a FIFO)
// is ignored with one warning: the content is checked as if there were none, and its own faults are
// what the launch reports.
TEST_F(ContentTest, ADamagedCheckedRecordIsIgnoredWithOneWarningAndTheContentChecked) {
    const fs::path record = dir.string() + "_checked.json";
    write("scenes/a.json", R"({"name": "A", "objects": []})");
    writeBuild("\"a\"");
    enum class Kind { text, folder, fifo };
    struct Case {
        const char* why;
        Kind kind;
        const char* text;
    };
    for (const Case& c : {Case{"a number for a stamp", Kind::text, R"({"checked":[{"stamp":1,"scenes":[]}]})"},
                          Case{"a null stamp", Kind::text, R"({"checked":[{"stamp":null,"scenes":["A"]}]})"},
                          Case{"a scene name that is no string", Kind::text, R"({"checked":[{"stamp":"s","scenes":[3]}]})"},
                          Case{"entries that are not objects", Kind::text, R"({"checked":[1, "x"]})"},
                          Case{"a folder at its path", Kind::folder, ""},
                          Case{"a FIFO at its path", Kind::fifo, ""}}) {
        SCOPED_TRACE(c.why);
        // Each kind of damage is tried with good and with faulty content. Good content must still
        // open, and faulty content must report its own template error, which shows that the check
        // ran and the record was not believed.
        for (const bool faulty : {false, true}) {
            fs::remove_all(record);
            if (c.kind == Kind::text) {
                std::ofstream(record) << c.text;
            } else if (c.kind == Kind::folder) {
                fs::create_directories(record);
            } else {
                // Opening a FIFO for reading normally blocks until someone opens it for writing,
                // so a loader that opened the record without looking at its kind would hang here.
                ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
            }
            write("scenes/a.json", faulty ? R"({"name": "A", "objects": [{"template": "none"}]})"
                                          : R"({"name": "A", "objects": []})");
            std::string error;
            const int before = log::warningCount();
            EXPECT_EQ(Content::open(dir.string(), error, record.string()), !faulty) << error;
            EXPECT_EQ(log::warningCount() - before, 1) << "one warning about the record";
            if (faulty) {
                EXPECT_NE(error.find("a.json: at /objects/0/template"), std::string::npos) << error;
            }
        }
    }
    fs::remove_all(record);
}

// The stamp covers every file the loader can read, those in a sub-folder reached through a link
// too: a template broken in a linked templates/ is found at the next launch.
TEST_F(ContentTest, ContentInALinkedSubFolderIsCheckedWhenItChanges) {
    const fs::path record = dir.string() + "_checked.json";
    const fs::path shared = dir.string() + "_shared_templates";
    fs::remove(record);
    fs::remove_all(shared);
    fs::create_directories(shared);
    fs::remove_all(dir / "templates");
    // The templates folder itself becomes a link, so a walk that did not follow links would miss
    // coin.json and the change made to it below through the real folder.
    fs::create_directory_symlink(shared, dir / "templates");
    fs::create_directory_symlink(dir, dir / "scenes" / "loop"); // a link back up ends the walk
    std::ofstream(shared / "coin.json") << R"({"name": "Coin"})";
    write("scenes/a.json", R"({"name": "A", "objects": [{"template": "coin"}]})");
    writeBuild("\"a\"");
    std::string error;
    ASSERT_TRUE(Content::open(dir.string(), error, record.string())) << error;
    ASSERT_TRUE(fs::exists(record));
    std::ofstream(shared / "coin.json") << R"({"name": "Coin", "layer": "NoSuchLayer"})";
    EXPECT_FALSE(Content::open(dir.string(), error, record.string())) << "the changed template is checked";
    EXPECT_NE(error.find("coin.json: at /layer"), std::string::npos) << error;
    fs::remove(record);
    // Removing the content folder deletes the link but not what it points to, so the shared folder
    // needs its own removal.
    fs::remove_all(shared);
}

// Template names are file names in templates/, as scene names are in scenes/: a name holding ".."
// is refused, where it is used and as a file in the folder.
TEST_F(ContentTest, TemplateNamesHoldingTwoDotsAreRefused) {
    // The path ../scenes/a leads to a file that does exist, so the refusal has to come from the
    // name and not from a missing file.
    write("scenes/a.json", R"({"name": "A", "objects": [{"template": "../scenes/a"}]})");
    writeBuild("\"a\"");
    std::string error;
    EXPECT_FALSE(Content::open(dir.string(), error));
    EXPECT_NE(error.find("/objects/0/template"), std::string::npos) << error;
    EXPECT_NE(error.find("not a template name"), std::string::npos) << error;
    write("scenes/a.json", R"({"name": "A", "objects": []})");
    write("templates/coin..old.json", R"({"name": "Coin", "layer": "NoSuchLayer"})");
    EXPECT_FALSE(Content::open(dir.string(), error)) << "a template no name can reach is an authoring fault";
    EXPECT_NE(error.find("coin..old.json"), std::string::npos) << error;
}

// Warnings keep the check from being skipped: the second launch passes the same record path and
// unchanged files, and must still give its one warning.
TEST_F(ContentTest, ContentWithWarningsWarnsAtEveryLaunch) {
    const std::string record = dir.string() + "_checked.json";
    fs::remove(record);
    write("scenes/a.json", R"({"name": "A", "objects": [{"name": "X", "behaviours": [{"type": "Recorder", "extra": 1}]}]})");
    writeBuild("\"a\"");
    for (int launch = 0; launch < 2; ++launch) {
        std::string error;
        const int before = log::warningCount();
        ASSERT_TRUE(Content::open(dir.string(), error, record)) << error;
        EXPECT_EQ(log::warningCount() - before, 1) << "launch " << launch;
    }
    fs::remove(record);
}

TEST_F(ContentTest, BadAuthoredValuesWarnAndKeepTheDefault) {
    // Three faults with one warning each: a number where label wants a string, an id that no
    // object has, and a field that Recorder does not declare. None of them stops the scene from
    // loading.
    write("scenes/a.json", R"({"name": "A", "objects": [{"name": "X", "behaviours": [
        {"type": "Recorder", "label": 5, "target": "nobody", "extra": 1}]}]})");
    writeBuild("\"a\"");
    std::string error;
    const int warningsBefore = log::warningCount();
    ASSERT_TRUE(Content::open(dir.string(), error)) << error;
    EXPECT_EQ(log::warningCount() - warningsBefore, 3) << "label, target and the unknown field";
    ASSERT_TRUE(engine.scenes().loadFirst(0, error));
    auto* r = engine.find("X")->getBehaviour<Recorder>();
    EXPECT_EQ(r->label, "r");
    EXPECT_FALSE(r->target);
}

// Its field has the same name as the key that elsewhere names the behaviour. Content then writes
// $type for the behaviour, which leaves type free for the field.
struct Typed : Behaviour {
    int type = 0;
    static constexpr auto fields = std::tuple{field("type", &Typed::type)};
};

TEST_F(ContentTest, AFieldNamedTypeIsAuthoredBesideDollarType) {
    BehaviourTypes::add<Typed>("Typed");
    write("scenes/a.json", R"({"name": "A", "objects": [{"name": "X", "behaviours": [{"$type": "Typed", "type": 1}]}]})");
    writeBuild("\"a\"");
    std::string error;
    ASSERT_TRUE(Content::open(dir.string(), error)) << error;
    ASSERT_TRUE(engine.scenes().loadFirst(0, error));
    EXPECT_EQ(engine.find("X")->getBehaviour<Typed>()->type, 1);
}

TEST_F(ContentTest, ObjectsMarkedToSurviveOutliveSceneLoads) {
    write("scenes/a.json", R"({"name": "A", "objects": [{"name": "Keeper", "behaviours": [{"type": "Recorder", "label": "k"}]},
        {"name": "Local", "behaviours": [{"type": "Recorder", "label": "l"}]}]})");
    write("scenes/b.json", R"({"name": "B", "objects": [{"name": "Other"}]})");
    writeBuild("\"a\", \"b\"");
    std::string error;
    ASSERT_TRUE(Content::open(dir.string(), error)) << error;
    ASSERT_TRUE(engine.scenes().loadFirst(0, error));
    Ref<SceneObject> keeper(engine.find("Keeper"));
    Ref<SceneObject> local(engine.find("Local"));
    engine.dontDestroyOnLoad(*keeper);
    // This only asks for the change; the swap comes at the end of the next frame. The journal is
    // cleared in between so that it holds only the hooks run by that frame.
    engine.scenes().load(1);
    EXPECT_TRUE(local) << "replaced at the end of the frame, not at once";
    journal().clear();
    engine.runFrame();
    EXPECT_FALSE(local);
    EXPECT_TRUE(keeper);
    EXPECT_EQ(engine.scenes().activeIndex(), 1);
    EXPECT_NE(engine.find("Other"), nullptr);
    const auto& j = journal();
    EXPECT_NE(std::find(j.begin(), j.end(), "l.destroy"), j.end());
    EXPECT_EQ(std::find(j.begin(), j.end(), "k.destroy"), j.end());
}

TEST_F(ContentTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    write("scenes/a.json", R"({"name": "A", "objects": []})");
    write("scenes/b.json", R"({"name": "B", "objects": [{"name": "Other"}]})");
    writeBuild("\"a\", \"b\"");
    std::string error;
    ASSERT_TRUE(Content::open(dir.string(), error)) << error;
    ASSERT_TRUE(engine.scenes().loadFirst(0, error));
    auto load = engine.scenes().loadAsync(1);
    float last = 0;
    // 30 frames are more than this load needs to reach 0.9. It then stays there, because
    // activation has not been allowed, and the old scene remains the active one until the flag
    // below is set and another frame runs.
    for (int i = 0; i < 30; ++i) {
        engine.runFrame();
        EXPECT_GE(load->progress, last) << "progress never goes back";
        last = load->progress;
    }
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_EQ(engine.scenes().activeIndex(), 0) << "activation held back";
    load->allowActivation = true;
    engine.runFrame();
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_EQ(engine.scenes().activeIndex(), 1);
}

} // namespace
} // namespace sm::test
