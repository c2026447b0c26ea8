// WAV and MIDI through the media control interface. Every started play ends
// in exactly one notification on the main thread, whatever the device does:
// the device's own notify message, a failed play at once, or, when the notify
// never comes (wine without a MIDI device "plays" for ever), the song's
// length plus a margin.
#include <windows.h>
// mmsystem.h needs the types of windows.h first.
#include <mmsystem.h>

#include <algorithm>
#include <memory>

#include "base/Diagnostics.h"
#include "base/StrUtil.h"
#include "platform/EventLoop.h"
#include "platform/MediaPlayer.h"
#include "system/Utf16.h"

namespace {

// Time given to a device beyond the song's length before its missing notify
// is taken as the song's end.
constexpr uint32_t kNotifyMarginMs = 2000;
// The wait for a song whose device cannot tell its length.
constexpr uint32_t kUnknownLengthMs = 10 * 60 * 1000;
// How often the silent player looks at the clock.
constexpr uint32_t kClockPollMs = 10;

constexpr wchar_t kNotifyClass[] = L"VorelsaverMciNotify";

std::string MciErrorText(MCIERROR error) {
  wchar_t text[MAXERRORLENGTH] = {};
  if (!::mciGetErrorStringW(error, text, MAXERRORLENGTH)) {
    return "MCI error " + std::to_string(error);
  }
  return Utf8FromWide(text);
}

// The device type follows the extension: waveform audio for ".wav", the
// MIDI sequencer for ".mid"; other files are not opened at all, whatever
// other devices the system may have for them.
const wchar_t* DeviceTypeFor(const std::string& file) {
  const size_t dot = file.find_last_of(".\\/");
  const std::string ext = dot == std::string::npos ? "" : UpperCase(file.substr(dot));
  if (ext == ".WAV") return L"waveaudio";
  if (ext == ".MID") return L"sequencer";
  return nullptr;
}

// The file as MCI's element. The multimedia file layer under MCI reads
// "name.ext+element" as an element inside a compound file, with a custom
// reader chosen by that extension, so a "+" in the path can send the file to
// a reader that is not there. The short (8.3) name never holds a "+"; where
// the volume keeps no short names the path goes as it is.
std::wstring ElementName(const std::string& file) {
  const std::wstring wide = WideFromUtf8(file);
  if (wide.find(L'+') == std::wstring::npos) return wide;
  const DWORD size = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (size == 0) return wide;
  std::wstring alias(size, L'\0');
  const DWORD n = ::GetShortPathNameW(wide.c_str(), alias.data(), size);
  if (n == 0 || n >= size) return wide;
  alias.resize(n);
  return alias;
}

// A message-only window that receives one play's notify message. Each play
// has its own, detached when the play ends, so that a late notify of an
// ended play (the "aborted" that stopping sends) reaches nobody.
class TNotifyWindow {
 public:
  explicit TNotifyWindow(std::function<void(WPARAM)> onNotify) : FOnNotify(std::move(onNotify)) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TNotifyWindow::Proc;
    wc.hInstance = instance;
    wc.lpszClassName = kNotifyClass;
    ::RegisterClassExW(&wc);  // fails harmlessly once the class exists
    FHandle = ::CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance, nullptr);
    if (FHandle == nullptr) throw TMediaPlayerError("cannot create the notification window");
    ::SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TNotifyWindow() { ::DestroyWindow(FHandle); }
  TNotifyWindow(const TNotifyWindow&) = delete;
  TNotifyWindow& operator=(const TNotifyWindow&) = delete;

  [[nodiscard]] HWND Handle() const { return FHandle; }
  // Notify messages that arrive from now on are dropped.
  void Detach() { ::SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0); }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
      auto* self = reinterpret_cast<TNotifyWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      if (self != nullptr) self->FOnNotify(wParam);
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  std::function<void(WPARAM)> FOnNotify;
  HWND FHandle = nullptr;
};

class TWin32MciPlayer : public TMediaPlayer {
 public:
  TWin32MciPlayer(TEventLoop& loop, bool onClock)
      : FLoop(loop), FOnClock(onClock), FWatch(loop), FAlive(std::make_shared<bool>(true)) {
    FWatch.SetEnabled(false);
    FWatch.OnTimer = [this] { Watch(); };
  }

  ~TWin32MciPlayer() override {
    *FAlive = false;
    Release();
  }

  void Open() override {
    Close();
    const wchar_t* type = DeviceTypeFor(FileName);
    if (type == nullptr) throw TMediaPlayerError("no device for the file type of " + FileName);
    const std::wstring element = ElementName(FileName);
    MCI_OPEN_PARMSW open{};
    open.lpstrDeviceType = type;
    open.lpstrElementName = element.c_str();
    const MCIERROR error =
        ::mciSendCommandW(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT,
                          reinterpret_cast<DWORD_PTR>(&open));
    if (error != 0) throw TMediaPlayerError(FileName + ": " + MciErrorText(error));
    FDevice = open.wDeviceID;
    FLengthMs = QueryLengthMs();
  }

  void Play() override {
    if (FDevice == 0) return;
    if (FPlaying) End(nvSuperseded);
    FPlaying = true;
    FStart = FLoop.TickCount();
    if (FOnClock) {
      FWatch.SetInterval(kClockPollMs);
      FWatch.SetEnabled(true);
      return;
    }
    try {
      FNotify = std::make_unique<TNotifyWindow>([this](WPARAM flags) { Notified(flags); });
    } catch (const TMediaPlayerError&) {
      ReportCaughtFailure("MciPlay", FileName);
      End(nvFailure);
      return;
    }
    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(FNotify->Handle());
    play.dwFrom = 0;
    const MCIERROR error = ::mciSendCommandW(FDevice, MCI_PLAY, MCI_NOTIFY | MCI_FROM,
                                             reinterpret_cast<DWORD_PTR>(&play));
    if (error != 0) {
      ReportFailure("MciPlay", FileName + ": " + MciErrorText(error));
      End(nvFailure);
      return;
    }
    FWatch.SetInterval(FLengthMs > 0 ? FLengthMs + kNotifyMarginMs : kUnknownLengthMs);
    FWatch.SetEnabled(true);
  }

  void Stop() override {
    if (!FPlaying) return;
    if (!FOnClock) (void)::mciSendCommandW(FDevice, MCI_STOP, MCI_WAIT, 0);
    End(nvAborted);
  }

  void Close() override {
    Stop();
    Release();
  }

  [[nodiscard]] TMPModes Mode() const override {
    if (FDevice == 0) return mpNotReady;
    return FPlaying ? mpPlaying : mpStopped;
  }

 private:
  // Milliseconds of the open song; 0 when the device cannot tell.
  uint32_t QueryLengthMs() {
    MCI_SET_PARMS format{};
    format.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    if (::mciSendCommandW(FDevice, MCI_SET, MCI_WAIT | MCI_SET_TIME_FORMAT,
                          reinterpret_cast<DWORD_PTR>(&format)) != 0) {
      return 0;
    }
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_LENGTH;
    if (::mciSendCommandW(FDevice, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM,
                          reinterpret_cast<DWORD_PTR>(&status)) != 0) {
      return 0;
    }
    // Any length the device reports counts, however long; the margin must fit.
    return static_cast<uint32_t>(
        std::min<DWORD_PTR>(status.dwReturn, UINT32_MAX - kNotifyMarginMs));
  }

  // The device's notify message for the current play.
  void Notified(WPARAM flags) {
    if (!FPlaying) return;
    switch (flags) {
      case MCI_NOTIFY_SUCCESSFUL:
        End(nvSuccessful);
        break;
      case MCI_NOTIFY_SUPERSEDED:
        End(nvSuperseded);
        break;
      case MCI_NOTIFY_ABORTED:
        End(nvAborted);
        break;
      default:
        ReportFailure("MciPlay", FileName + ": the device failed while playing");
        End(nvFailure);
        break;
    }
  }

  void Watch() {
    if (!FPlaying) return;
    const uint64_t elapsed = FLoop.TickCount() - FStart;
    if (FOnClock) {
      // The song has been heard once the clock has passed its length.
      if (elapsed > FLengthMs) End(nvSuccessful);
      return;
    }
    // A device that never sends its notify must not hold up the playlist.
    ReportFailure("MciPlay", FileName + ": no end-of-play notification after " +
                                 std::to_string(elapsed) + " ms; taken as played");
    (void)::mciSendCommandW(FDevice, MCI_STOP, MCI_WAIT, 0);
    End(nvSuccessful);
  }

  // Ends the current play and reports it later on the main thread, as a
  // notify message arrives after the call that caused it.
  void End(TMPNotifyValues value) {
    FPlaying = false;
    FWatch.SetEnabled(false);
    Retire();
    FLoop.Post([this, alive = FAlive, value] {
      if (*alive && OnNotify) OnNotify(*this, value);
    });
  }

  // The play's window stops forwarding; it is destroyed with the next one
  // retired, since this may run inside its own notify handler.
  void Retire() {
    if (FNotify) FNotify->Detach();
    FRetired = std::move(FNotify);
  }

  void Release() {
    FWatch.SetEnabled(false);
    Retire();
    FPlaying = false;
    if (FDevice != 0) (void)::mciSendCommandW(FDevice, MCI_CLOSE, MCI_WAIT, 0);
    FDevice = 0;
    FLengthMs = 0;
  }

  TEventLoop& FLoop;
  bool FOnClock;
  TTimer FWatch;
  std::shared_ptr<bool> FAlive;
  std::unique_ptr<TNotifyWindow> FNotify;
  std::unique_ptr<TNotifyWindow> FRetired;
  MCIDEVICEID FDevice = 0;
  uint32_t FLengthMs = 0;
  uint64_t FStart = 0;
  bool FPlaying = false;
};

}  // namespace

std::unique_ptr<TMediaPlayer> CreateDeviceMediaPlayer(TEventLoop& loop) {
  return std::make_unique<TWin32MciPlayer>(loop, false);
}

// Opens the song through MCI as the device player does (so the same files are
// refused) and takes its length from the device, but plays nothing.
std::unique_ptr<TMediaPlayer> CreateClockMediaPlayer(TEventLoop& loop) {
  return std::make_unique<TWin32MciPlayer>(loop, true);
}
