// Auto-play's discard decision on random 17-tile hands (seeded, so every run
// times the same hands): ms per decision (ChooseDiscard: the seen tiles of the
// table, then EvaluateHand once per candidate) and us per EvaluateHand, beside
// the reference measured in this run: a plain count of the same hand's tile
// keys. The goal: a decision in under 1 ms on one core.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "game/scene/game_table_scene.h"
#include "game/rules/tile_rules.h"

namespace {

constexpr int kHands = 500;           // random hands timed
constexpr int kHandTiles = 17;        // the variant's hand size
constexpr int kDiscardsPerSeat = 12;  // tiles already out, per seat
constexpr int kPhysicalTiles = 136;   // the three suits and the honours; no flowers
constexpr uint32_t kSeed = 20120305;
constexpr int kRounds = 7;           // best of
constexpr int kShortPassReps = 200;  // passes per round of the cheap passes
constexpr int kDecisionReps = 5;
constexpr double kGoalMs = 1.0;

// Best mean time of one pass over every hand, in seconds (each round runs
// `reps` passes, so that the short passes outlast the clock's noise).
double Time(const std::function<void()>& pass, int reps) {
    double best = 1e9;
    for (int r = 0; r < kRounds; ++r) {
        const double t0 = Now();
        for (int i = 0; i < reps; ++i) pass();
        best = std::min(best, (Now() - t0) / reps);
    }
    return best;
}

struct Deal {
    int hand[kHandTiles];
    int discards[kSceneViews][kDiscardsPerSeat];
};

std::vector<Deal> MakeDeals() {
    std::mt19937 random(kSeed);
    std::vector<int> wall(kPhysicalTiles);
    std::vector<Deal> deals(kHands);
    for (Deal& d : deals) {
        for (int i = 0; i < kPhysicalTiles; ++i) wall[i] = i;
        std::shuffle(wall.begin(), wall.end(), random);
        int next = 0;
        for (int& t : d.hand) t = wall[next++];
        for (auto& seat : d.discards)
            for (int& t : seat) t = wall[next++];
    }
    return deals;
}

class BenchScene : public GameTableScene {
public:
    BenchScene() { SetPlayerCount(3); }
    // The own hand standing in places 0..16, every seat's discards face up.
    void Lay(const Deal& d) {
        for (auto& seat : m_hands)
            for (TileRecord& place : seat) place = TileRecord{};
        for (auto& seat : m_discards)
            for (TileRecord& place : seat) place = TileRecord{};
        for (int i = 0; i < kHandTiles; ++i) {
            TileRecord& p = m_hands[kViewOwn][i];
            p.Face = d.hand[i];
            p.InUse = 1;
            p.Standing = 1;
        }
        for (int v = 0; v < kSceneViews; ++v)
            for (int i = 0; i < kDiscardsPerSeat; ++i) {
                TileRecord& p = m_discards[v][i];
                p.Face = d.discards[v][i];
                p.InUse = 1;
                p.nFace = 1;
            }
    }
};

}  // namespace

int main() {
    BenchScene scene;
    scene.LoadAiWeights();
    const AiWeights& w = scene.GetAiWeights();
    const std::vector<Deal> deals = MakeDeals();

    // The decisions once, for their checksum (the same in every run and build).
    std::vector<int> choices(kHands);
    for (int h = 0; h < kHands; ++h) {
        scene.Lay(deals[h]);
        choices[h] = scene.ChooseDiscard();
    }
    uint32_t checksum = 2166136261u;
    for (int c : choices) checksum = (checksum ^ static_cast<uint32_t>(c)) * 16777619u;

    // ChooseDiscard per hand; laying the hand out is timed apart and taken off.
    volatile int sink = 0;
    const double layS = Time(
        [&] {
            for (const Deal& d : deals) scene.Lay(d);
        },
        kDecisionReps);
    const double decideS = Time(
        [&] {
            for (const Deal& d : deals) {
                scene.Lay(d);
                sink = sink + scene.ChooseDiscard();
            }
        },
        kDecisionReps);

    // EvaluateHand alone: each hand with every place skipped in turn.
    int lists[kHands][kTileListSize];
    int remaining[kTileKeyCount];
    int suits[kSuitSlots] = {};
    for (int k = 0; k < kTileKeyCount; ++k) remaining[k] = 4;
    for (int h = 0; h < kHands; ++h) {
        std::fill(lists[h], lists[h] + kTileListSize, -1);
        for (int i = 0; i < kHandTiles; ++i) lists[h][i] = deals[h].hand[i];
    }
    const double evaluateS = Time(
        [&] {
            for (auto& list : lists)
                for (int skip = 0; skip < kHandTiles; ++skip)
                    sink = sink + scene.EvaluateHand(list, remaining, suits, skip);
        },
        kDecisionReps);

    // The reference: count the same hand's tile keys.
    const double countS = Time(
        [&] {
            for (const Deal& d : deals) {
                int count[kTileKeyCount] = {};
                for (int t : d.hand) {
                    const TileKey k = GetTileKey(t, 0);
                    if (k > 0 && k < kTileKeyCount) ++count[k];
                }
                sink = sink + count[d.hand[0] % kTileKeyCount];
            }
        },
        kShortPassReps);

    const double decideMs = (decideS - layS) * 1e3 / kHands;
    const double evaluateUs = evaluateS * 1e6 / (kHands * kHandTiles);
    const double countUs = countS * 1e6 / kHands;
    std::printf("auto_play_bench: %d random %d-tile hands (seed %u), %d discards per seat seen\n", kHands,
                kHandTiles, kSeed, kDiscardsPerSeat);
    std::printf("  weights: shape %d, Jiang %d, PnPn %d, Shun %d, use %d; decisions checksum %08x\n", w.shape,
                w.Jiang, w.PnPn, w.Shun, w.use, checksum);
    std::printf("  one decision (ChooseDiscard)     %10.4f ms  (%.1fx the key count)\n", decideMs,
                decideMs * 1e3 / countUs);
    std::printf("  one EvaluateHand                 %10.3f us  (%.1fx the key count)\n", evaluateUs,
                evaluateUs / countUs);
    std::printf("  reference: count the hand's keys %10.3f us\n", countUs);
    std::printf("  goal: one decision under %.1f ms on one core: %s\n", kGoalMs,
                decideMs < kGoalMs ? "met" : "NOT met");
    return 0;
}
