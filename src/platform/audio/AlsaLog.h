// ALSA writes its own error lines to standard error (no sound card, an
// unknown device), which a saver started by xscreensaver should not; they
// stay on when VORELSAVER_DEBUG=1 asks for every failure.
#pragma once

// Silences ALSA's error lines for the whole process unless debugging. Call
// before any audio starts (SDL and the MPEG library load ALSA themselves).
void QuietAlsaUnlessDebugging();
