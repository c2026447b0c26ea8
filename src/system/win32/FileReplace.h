// The end of a settings write on Windows whose ReplaceFileW failed. The call
// may fail half way: with a backup name, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2
// leaves the old file under the backup name and the new one under its
// temporary name, and nothing under the file's own name (without a backup
// name, ERROR_UNABLE_TO_MOVE_REPLACEMENT leaves the old file nowhere). Other
// failures leave the file where it was.
#pragma once

#include <string>

enum TReplaceEnd {
  reReplaced,  // the new content is the file now
  reOldKept,   // the old file is the file; the temporary file may go
  reStranded,  // no file: the temporary file and the backup stay for the next load
};

// Whatever ReplaceFileW left: the temporary file is moved into the file's
// place; when that fails too and the file is gone, the backup is moved back.
// Always one whole copy remains, under the file's name or, when every move
// fails, under names that the next load and write promote.
[[nodiscard]] TReplaceEnd FinishFailedReplace(const std::wstring& target,
                                              const std::wstring& temporary,
                                              const std::wstring& backup);
