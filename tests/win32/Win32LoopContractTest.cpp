/*
 * Runs the shared loop contract tests against the Win32 loop.
 */
#include "show/LoopContract.h"

#include "platform/win32/Win32Loop.h"

// Each call of the lambda makes a new TWin32Loop.
INSTANTIATE_TEST_SUITE_P(Loops, TLoopContract,
                         ::testing::Values(TLoopKind{
                             "Win32", [] { return std::make_unique<TWin32Loop>(); }, 400}),
                         LoopKindName);
