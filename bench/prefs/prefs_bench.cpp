// Costs of the preferences store on a real file: each write is a committed transaction, each read a
// query. The profile lives in the system temp folder (set TMPDIR to measure another disk).
#include "platform/prefs/prefs_store.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// Each benchmark declares its scratch folder before any store, so reverse destruction order
// destroys the store first and only then deletes the folder under it.
class ScratchProfile {
public:
    ScratchProfile() {
        std::string pattern = (fs::temp_directory_path() / "sketchmobile-prefs-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place with a unique suffix and creates the folder, so it
        // needs the string's own writable buffer, and runs get separate folders.
        if (mkdtemp(pattern.data()) != nullptr) m_dir = pattern;
    }
    ~ScratchProfile() {
        // With an error code a failed removal is reported in ec; the other overload would throw,
        // and a throw leaving a destructor ends the process.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string path() const { return (m_dir / "profile.db").string(); }

private:
    fs::path m_dir;
};

// A profile the size the game's is: about a hundred keys of every kind.
void fillLikeTheGame(sm::PrefsStore& store) {
    // The loops and the two single keys add up to 16 * 2 + 10 + 60 + 2 = 104 keys.
    for (int i = 0; i < 16; ++i) {
        store.setString("slot_name_" + std::to_string(i), i < 2 ? "wheel" : "locked");
        store.setInt("slot_level_" + std::to_string(i), 1);
    }
    for (int i = 1; i <= 10; ++i)
        store.setFloat("punch_" + std::to_string(i), 4.0f);
    for (int i = 1; i <= 60; ++i)
        store.setInt("int level " + std::to_string(i), i);
    store.setInt("level", 61);
    store.setInt("money", 1200);
}

std::vector<std::string> keys(const char* prefix, int count) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

bool openOrSkip(benchmark::State& state, sm::PrefsStore& store, const std::string& path) {
    const sm::PrefsStore::OpenResult opened = store.open(path);
    // The skip only marks the run as failed, so the caller must also return on false before
    // touching the store.
    if (!opened.ok) state.SkipWithError(opened.error.c_str());
    return opened.ok;
}

void BM_SetIntChangingKeys(benchmark::State& state) {
    ScratchProfile scratch;
    sm::PrefsStore store;
    if (!openOrSkip(state, store, scratch.path())) return;
    fillLikeTheGame(store);
    // The names are built before the loop so that string building stays out of the timing.
    const std::vector<std::string> names = keys("counter_", 64);
    int n = 0;
    for (auto _ : state) {
        // The first 64 writes add new keys and later ones overwrite them. The value always differs
        // from the one stored: counter_0 gets 0, then 64, then 128.
        store.setInt(names[static_cast<std::size_t>(n) % names.size()], n);
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntChangingKeys);

void BM_GetIntHit(benchmark::State& state) {
    ScratchProfile scratch;
    sm::PrefsStore store;
    if (!openOrSkip(state, store, scratch.path())) return;
    fillLikeTheGame(store);
    const std::vector<std::string> names = keys("int level ", 60);
    std::size_t n = 0;
    // DoNotOptimize counts as a use of the result, so the compiler cannot drop the read.
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getInt(names[n++ % names.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntHit);

void BM_GetIntMiss(benchmark::State& state) {
    ScratchProfile scratch;
    sm::PrefsStore store;
    if (!openOrSkip(state, store, scratch.path())) return;
    fillLikeTheGame(store);
    // fillLikeTheGame writes no key with this prefix, so every lookup misses.
    const std::vector<std::string> names = keys("hard_hint_on_", 60);
    std::size_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getInt(names[n++ % names.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntMiss);

void BM_HasKey(benchmark::State& state) {
    ScratchProfile scratch;
    sm::PrefsStore store;
    if (!openOrSkip(state, store, scratch.path())) return;
    fillLikeTheGame(store);
    // Half present, half absent, as the one-shot marks are.
    std::vector<std::string> names = keys("int level ", 30);
    // Appended as a block, so lookups run through thirty names of one prefix, then thirty of the
    // other.
    for (const std::string& name : keys("hard_hint_on_", 30))
        names.push_back(name);
    std::size_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.hasKey(names[n++ % names.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HasKey);

// A launch: open, quick check and the launch copy of a game-sized profile.
void BM_OpenAtLaunch(benchmark::State& state) {
    ScratchProfile scratch;
    {
        // The inner scope destroys the filling store before timing starts, so the timed opens find
        // a finished file.
        sm::PrefsStore store;
        if (!openOrSkip(state, store, scratch.path())) return;
        fillLikeTheGame(store);
    }
    for (auto _ : state) {
        // The store lives for one iteration, so its destruction is timed along with the open.
        sm::PrefsStore store;
        if (!openOrSkip(state, store, scratch.path())) return;
    }
}
BENCHMARK(BM_OpenAtLaunch)->Unit(benchmark::kMicrosecond);

} // namespace
