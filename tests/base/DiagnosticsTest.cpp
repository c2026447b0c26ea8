/*
 * Checks the failure reporting. A sink installed by SetFailureSink receives (where, reason) pairs.
 * ReportCaughtFailure, called inside a catch block, turns the exception in flight into the reason,
 * prefixed by an optional subject and ": ". The installed sink stays in place between calls, so
 * the test sets it back to nullptr before it ends.
 */
#include "base/Diagnostics.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using TReport = std::pair<std::string, std::string>;

// A handler that reports what it caught gives its message as the reason, and
// swallows it even when the sink itself fails.
TEST(Diagnostics, ACaughtFailureIsReportedWithItsMessage) {
  // Fail throws whatever the case needs. An empty Subject means no prefix.
  struct TCase {
    const char* Name;
    std::function<void()> Fail;
    std::string Subject;
    std::string Reason;
  };
  // A thrown value that is not an exception (the int 7) gives the reason "unknown error".
  const TCase cases[] = {
      {"runtime error", [] { throw std::runtime_error("disk on fire"); }, "", "disk on fire"},
      {"with a subject", [] { throw std::out_of_range("index 9"); }, "a.mp3", "a.mp3: index 9"},
      {"not an exception", [] { throw 7; }, "", "unknown error"},
      {"not an exception, with a subject", [] { throw 7; }, "s.ini", "s.ini: unknown error"},
  };
  std::vector<TReport> reports;
  SetFailureSink([&](std::string_view where, std::string_view reason) {
    reports.emplace_back(where, reason);
  });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clearing per case lets each case expect exactly one report.
    reports.clear();
    try {
      c.Fail();
    } catch (...) {
      ReportCaughtFailure("Step", c.Subject);
    }
    EXPECT_EQ(reports, (std::vector<TReport>{{"Step", c.Reason}}));
  }
  // A sink that throws: both ReportCaughtFailure and ReportFailure must absorb its exception
  // rather than pass it on.
  SetFailureSink([](std::string_view, std::string_view) { throw std::runtime_error("sink"); });
  EXPECT_NO_THROW({
    try {
      throw std::runtime_error("first");
    } catch (...) {
      ReportCaughtFailure("Step");
    }
  });
  EXPECT_NO_THROW(ReportFailure("Step", "second"));
  // With no sink installed, reporting does nothing, and the lambda holding reports is no longer
  // called.
  SetFailureSink(nullptr);
  reports.clear();
  ReportFailure("Step", "nobody listens");
  EXPECT_TRUE(reports.empty());
}

}  // namespace
