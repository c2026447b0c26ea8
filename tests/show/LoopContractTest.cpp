/*
 * Runs the loop contract on the headless loop, allowing no lateness, and on a bare real-time loop
 * allowing 400 ticks.
 */
#include "show/LoopContract.h"

#include "platform/headless/HeadlessLoop.h"

INSTANTIATE_TEST_SUITE_P(
    Loops, TLoopContract,
    ::testing::Values(TLoopKind{"Headless", [] { return std::make_unique<THeadlessLoop>(); }, 0},
                      TLoopKind{"RealTime", [] { return std::make_unique<TBareLoop>(); }, 400}),
    LoopKindName);
