/*
 * Wraps libmpg123 behind TDecoder. OpenFile or OpenStream makes a handle and attaches it either to
 * a file descriptor or to the host's procedures. Begin then fixes the output to 16-bit at the
 * first frame's rate and channels, and measures the length. TEngine owns the handle and any
 * descriptor, so resetting FEngine in Close releases both. For streams, the handle's reader
 * callbacks receive the TDecoder itself and forward to FProcs, so FProcs, FStream and FNonseekable
 * are set before mpg123_open_handle. Read needs an open stream.
 */
#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "Decoder.h"

struct TDecoder::TEngine {
  explicit TEngine(mpg123_handle* handle) : Handle(handle) {}
  // The handle is closed before it is deleted, and the descriptor is closed only after mpg123 has
  // let go of it.
  ~TEngine() {
    mpg123_close(Handle);
    mpg123_delete(Handle);
    if (File >= 0) ::close(File);
  }
  TEngine(const TEngine&) = delete;
  TEngine& operator=(const TEngine&) = delete;

  // Static so they match mpg123's C callback type; the void* they get is the TDecoder passed to
  // mpg123_open_handle, not the engine.
  static mpg123_ssize_t ReadProc(void* self, void* buffer, size_t bytes);
  static off_t SeekProc(void* self, off_t offset, int whence);

  mpg123_handle* Handle;
  int File = -1;  // the descriptor the decoder reads, when it reads a file
};

namespace {

// Returns null when mpg123 cannot make a handle; MPG123_QUIET keeps mpg123 from printing its own
// messages.
mpg123_handle* NewHandle() {
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (h == nullptr) return nullptr;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // A damaged stretch of any length is skipped, not the end of the song.
  mpg123_param(h, MPG123_RESYNC_LIMIT, -1, 0.0);
  return h;
}

// A descriptor for reading the plain file at `path`; -1 for anything else.
int OpenPlainFile(const std::string& path) {
  // O_NONBLOCK makes open return at once on a named pipe with no writer; it is cleared below, so
  // reads of the regular file block as usual.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  // Anything but a regular file, such as a directory, pipe or device, is closed and refused, as is
  // a failure to clear O_NONBLOCK.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TDecoder::TDecoder() = default;

TDecoder::~TDecoder() {
  Close();
}

int TDecoder::OpenFile(const std::string& path) {
  Close();
  // Only a plain file, opened without waiting: mpg123's own open would wait
  // on a named pipe for ever, and opens anything that exists.
  const int fd = OpenPlainFile(path);
  if (fd < 0) return MPEGDLL_INPUT_ERROR;
  mpg123_handle* handle = NewHandle();
  // No engine owns fd yet, so it is closed here by hand.
  if (handle == nullptr) {
    ::close(fd);
    return MPEGDLL_DECODER_ERROR;
  }
  FEngine = std::make_unique<TEngine>(handle);
  // Set as soon as the engine exists, so the Close on the failure below closes fd through
  // ~TEngine, once.
  FEngine->File = fd;
  if (mpg123_open_fd(FEngine->Handle, fd) != MPG123_OK) {
    Close();
    return MPEGDLL_INPUT_ERROR;
  }
  return Begin();
}

int TDecoder::OpenStream(const TStreamProcs& procs) {
  Close();
  // Open and Read are required; a missing Seek only makes the stream nonseekable, which keeps
  // SeekProc from calling it.
  if (procs.Open == nullptr || procs.Read == nullptr) return MPEGDLL_INPUT_ERROR;
  FProcs = procs;
  // Set before any failure below, so Close calls the host's close procedure for the stream just
  // opened.
  FFromStream = true;
  uint8_t nonseekable = 0;
  FStream = nullptr;
  FProcs.Open(FProcs.Host, &nonseekable, &FStream);
  FNonseekable = nonseekable != 0 || FProcs.Seek == nullptr;
  mpg123_handle* handle = NewHandle();
  if (handle == nullptr) {
    Close();
    return MPEGDLL_DECODER_ERROR;
  }
  FEngine = std::make_unique<TEngine>(handle);
  // mpg123 calls ReadProc and SeekProc with `this`; the cleanup argument is null because the host
  // stream is closed by Close, not by mpg123.
  if (mpg123_replace_reader_handle(handle, &TEngine::ReadProc, &TEngine::SeekProc, nullptr) !=
          MPG123_OK ||
      mpg123_open_handle(handle, this) != MPG123_OK) {
    Close();
    return MPEGDLL_INPUT_ERROR;
  }
  // The size sharpens the length estimate of streams that cannot be scanned.
  int32_t size = -1;
  if (FProcs.Size != nullptr) FProcs.Size(FProcs.Host, FStream, &size);
  if (size > 0) mpg123_set_filesize(handle, size);
  return Begin();
}

int TDecoder::Begin() {
  mpg123_handle* const handle = FEngine->Handle;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
    Close();
    return MPEGDLL_INPUT_ERROR;
  }
  // One format for the whole stream: 16-bit at the first frame's rate.
  mpg123_format_none(handle);
  mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16);
  FRate = static_cast<int>(rate);
  FChannels = channels;
  // Scanning reads the whole stream for an exact length, so only seekable sources are scanned;
  // otherwise mpg123_length is an estimate.
  if (!FNonseekable) mpg123_scan(handle);
  const off_t samples = mpg123_length(handle);
  // Samples to ms: 132300 samples at 44100 Hz give 3000 ms. An unknown length (0 or less) becomes
  // 0.
  FLengthMs = samples > 0 ? static_cast<int32_t>(int64_t(samples) * 1000 / rate) : 0;
  mpg123_frameinfo info{};
  if (mpg123_info(handle, &info) == MPG123_OK) {
    FBitrate = info.bitrate;
    FLayer = info.layer;
  }
  FAtStart = true;
  return MPEGDLL_OK;
}

// Resetting FEngine first closes the handle and any file before the host's close procedure runs.
void TDecoder::Close() {
  FEngine.reset();
  if (FFromStream && FProcs.Close != nullptr) FProcs.Close(FProcs.Host, FStream);
  FFromStream = false;
  FNonseekable = false;
  FStream = nullptr;
  FRate = FChannels = 0;
  FLengthMs = 0;
  FBitrate = FLayer = 0;
}

int TDecoder::Rewind() {
  if (!FEngine) return MPEGDLL_INCORRECT_MODE;
  mpg123_handle* const handle = FEngine->Handle;
  FAtStart = true;
  if (!FNonseekable) return mpg123_seek(handle, 0, SEEK_SET) >= 0 ? 0 : MPEGDLL_DECODER_ERROR;
  uint8_t ok = 0;
  if (FProcs.Restart != nullptr) FProcs.Restart(FProcs.Host, FStream, &ok);
  // Without a Restart procedure ok stays 0, so the rewind is refused as nonseekable.
  if (ok == 0) return MPEGDLL_NONSEEKABLE;
  // The source starts over: so does the decoder.
  mpg123_close(handle);
  // Reopening makes mpg123 read the header again from the restarted source; the format is only
  // checked, so Rate and Channels keep their values from Begin.
  if (mpg123_open_handle(handle, this) != MPG123_OK) return MPEGDLL_INPUT_ERROR;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  return mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK ? 0
                                                                            : MPEGDLL_INPUT_ERROR;
}

int TDecoder::SeekMs(int32_t ms) {
  if (!FEngine) return MPEGDLL_INCORRECT_MODE;
  if (FNonseekable) return MPEGDLL_NONSEEKABLE;
  // 1500 ms at 44100 Hz is sample 66150; the int64 keeps ms times rate from overflowing.
  const off_t sample = static_cast<off_t>(int64_t(ms) * FRate / 1000);
  FAtStart = sample == 0;
  return mpg123_seek(FEngine->Handle, sample, SEEK_SET) >= 0 ? 0 : MPEGDLL_DECODER_ERROR;
}

long TDecoder::Read(int16_t* out, size_t frames) {
  // A frame is one 16-bit sample per channel: 4 bytes for stereo.
  const size_t frameBytes = 2 * static_cast<size_t>(FChannels);
  FAtStart = false;
  mpg123_handle* const handle = FEngine->Handle;
  size_t done = 0;
  int err = mpg123_read(handle, reinterpret_cast<unsigned char*>(out), frames * frameBytes, &done);
  // mpg123 may report a new format with no data; one more read fetches samples, so 0 is not taken
  // for the end.
  if (err == MPG123_NEW_FORMAT && done == 0) {
    err = mpg123_read(handle, reinterpret_cast<unsigned char*>(out), frames * frameBytes, &done);
  }
  if (err != MPG123_OK && err != MPG123_DONE && err != MPG123_NEW_FORMAT) return -1;
  // Bytes to frames: 8192 bytes of stereo are 2048 frames. MPG123_DONE with nothing read gives 0,
  // the end.
  return static_cast<long>(done / frameBytes);
}

mpg123_ssize_t TDecoder::TEngine::ReadProc(void* self, void* buffer, size_t bytes) {
  auto* d = static_cast<TDecoder*>(self);
  int32_t got = 0;
  uint8_t ok = 0;
  // The host takes an int32 count, so one request is capped at 2^30 bytes; mpg123 treats fewer
  // bytes as a short read.
  const auto want = static_cast<int32_t>(std::min<size_t>(bytes, 1 << 30));
  d->FProcs.Read(d->FProcs.Host, d->FStream, buffer, want, &got, &ok);
  // A refused read, or a count outside 0 to want, is an error to mpg123; 0 bytes is the end.
  if (ok == 0 || got < 0 || got > want) return -1;
  return got;
}

off_t TDecoder::TEngine::SeekProc(void* self, off_t offset, int whence) {
  auto* d = static_cast<TDecoder*>(self);
  if (d->FNonseekable) return -1;
  int32_t res = -1;
  // The offset is narrowed to int32 for the host; res stays -1, an error to mpg123, if the host
  // leaves it unset.
  d->FProcs.Seek(d->FProcs.Host, d->FStream, static_cast<int32_t>(offset), whence, &res);
  return res;
}
