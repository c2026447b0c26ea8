// The one outlet for failures that the saver swallows so that the show goes
// on. Nothing is shown to the user; a user who asks can still learn why a
// picture or a song did not play: with VORELSAVER_DEBUG=1 each report goes to
// standard error, and a caller may install a sink (the companion tool logs
// them as events).
#pragma once

#include <functional>
#include <string_view>

// Reports one swallowed failure: `where` names the step that failed (a short
// identifier such as "LoadPicture"), `reason` says why in one line.
// Callable from any thread; a sink that throws loses the report.
void ReportFailure(std::string_view where, std::string_view reason);

// Reports the exception being handled, its message as the reason (after
// "`subject`: " when a subject, such as a file, is given); for handlers that
// swallow it (call only inside a handler). Never throws: a report that fails
// is lost.
void ReportCaughtFailure(std::string_view where, std::string_view subject = {}) noexcept;

// Receives every report from now on, besides standard error when enabled; an
// empty function removes the sink.
using TFailureSink = std::function<void(std::string_view where, std::string_view reason)>;
void SetFailureSink(TFailureSink sink);
