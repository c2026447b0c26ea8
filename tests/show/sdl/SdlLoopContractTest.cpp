/*
 * Runs the shared loop contract tests against the SDL loop, built fresh by each factory call.
 */
#include "show/LoopContract.h"

#include "platform/sdl/SdlLoop.h"

INSTANTIATE_TEST_SUITE_P(Loops, TLoopContract,
                         ::testing::Values(TLoopKind{
                             "Sdl", [] { return std::make_unique<TSdlLoop>(); }, 400}),
                         LoopKindName);
