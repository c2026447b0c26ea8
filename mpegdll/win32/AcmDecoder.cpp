// The Windows back-end of the decoder: our own reading of the MPEG frames
// (Mp3Frames.h) and the system's MPEG layer-3 codec through ACM, one frame at
// a time. The encoder's delay and padding are trimmed as libmpg123 trims them
// on Linux, so both back-ends give the same samples.
#include <windows.h>
// The codec's declarations need the base types above.
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "Decoder.h"
#include "FileOpen.h"
#include "Mp3Frames.h"

namespace {

// Frames decoded before a seek target and thrown away: the bit reservoir
// reaches back into earlier frames.
constexpr int64_t kSeekPreroll = 2;
// Larger than any layer-3 frame (2881 bytes at 8 kHz and 160 kbit/s).
constexpr DWORD kMaxFrameBytes = 4096;
constexpr size_t kReadAhead = 64 * 1024;
// Frames in a row the codec may refuse before the stream counts as broken.
constexpr int kMaxFailures = 16;

}  // namespace

struct TDecoder::TEngine {
  explicit TEngine(TDecoder& owner) : Owner(owner) {}
  ~TEngine() {
    CloseCodec();
    if (File != nullptr) std::fclose(File);
  }
  TEngine(const TEngine&) = delete;
  TEngine& operator=(const TEngine&) = delete;

  // Bytes of the source ---------------------------------------------------
  size_t RawRead(uint8_t* to, size_t bytes) {
    if (File != nullptr) return std::fread(to, 1, bytes, File);
    size_t done = 0;
    while (done < bytes) {
      const auto want = static_cast<int32_t>(std::min<size_t>(bytes - done, 1 << 30));
      int32_t got = 0;
      uint8_t ok = 0;
      Owner.FProcs.Read(Owner.FProcs.Host, Owner.FStream, to + done, want, &got, &ok);
      if (ok == 0 || got <= 0 || got > want) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  bool RawSeek(int64_t offset) {
    if (File != nullptr) return _fseeki64(File, offset, SEEK_SET) == 0;
    if (Owner.FNonseekable || offset > INT32_MAX) return false;
    int32_t res = -1;
    Owner.FProcs.Seek(Owner.FProcs.Host, Owner.FStream, static_cast<int32_t>(offset), 0, &res);
    return res == offset;
  }

  // Reading on from `offset`; the buffer starts empty.
  bool SeekTo(int64_t offset) {
    if (offset == Offset()) return true;  // the buffer goes on from there
    Buf.clear();
    BufPos = 0;
    BufOffset = offset;
    return RawSeek(offset);
  }

  [[nodiscard]] int64_t Offset() const { return BufOffset + static_cast<int64_t>(BufPos); }

  // At least `bytes` unread bytes in the buffer, unless the source ends.
  bool Fill(size_t bytes) {
    if (Buf.size() - BufPos >= bytes) return true;
    Buf.erase(Buf.begin(), Buf.begin() + static_cast<ptrdiff_t>(BufPos));
    BufOffset += static_cast<int64_t>(BufPos);
    BufPos = 0;
    const size_t have = Buf.size();
    const size_t want = std::max(bytes, kReadAhead);
    Buf.resize(have + want);
    Buf.resize(have + RawRead(Buf.data() + have, want));
    return Buf.size() >= bytes;
  }

  // Frames ------------------------------------------------------------------
  // Moves to the next frame of the stream, skipping what is not one; a first
  // frame must be followed by another of the same stream.
  std::optional<TFrameHeader> Sync(bool first) {
    while (Fill(4)) {
      const uint8_t* p = Buf.data() + BufPos;
      std::optional<TFrameHeader> h = ParseFrameHeader(p);
      if (h && (first || SameStream(p, Header.data()))) {
        if (!first) return h;
        const auto next = static_cast<size_t>(h->Bytes);
        if (!Fill(next + 4)) return h;  // a stream of one frame
        p = Buf.data() + BufPos;
        if (ParseFrameHeader(p + next) && SameStream(p, p + next)) return h;
      }
      ++BufPos;
    }
    return std::nullopt;
  }

  // The next whole frame into `frame`; false at the end of the stream.
  bool NextFrame(std::vector<uint8_t>& frame) {
    const std::optional<TFrameHeader> h = Sync(false);
    if (!h || !Fill(static_cast<size_t>(h->Bytes))) return false;
    frame.assign(Buf.begin() + static_cast<ptrdiff_t>(BufPos),
                 Buf.begin() + static_cast<ptrdiff_t>(BufPos) + h->Bytes);
    BufPos += static_cast<size_t>(h->Bytes);
    return true;
  }

  // Finds the first frame, reads the encoder's information and, for sources
  // that can seek, the offset of every frame.
  int Scan() {
    if (!Fill(10)) return MPEGDLL_INPUT_ERROR;
    const auto tag = static_cast<int64_t>(Id3v2Length(Buf.data() + BufPos, Buf.size() - BufPos));
    while (Offset() < tag) {
      if (!Fill(1)) return MPEGDLL_INPUT_ERROR;
      BufPos += static_cast<size_t>(
          std::min<int64_t>(tag - Offset(), static_cast<int64_t>(Buf.size() - BufPos)));
    }
    const std::optional<TFrameHeader> h = Sync(true);
    if (!h) return MPEGDLL_INPUT_ERROR;
    First = *h;
    std::memcpy(Header.data(), Buf.data() + BufPos, 4);
    AudioStart = Offset();
    if (Fill(static_cast<size_t>(h->Bytes))) {
      Info = ParseEncoderInfo(Buf.data() + BufPos, static_cast<size_t>(h->Bytes), *h);
      if (Info) {
        BufPos += static_cast<size_t>(h->Bytes);
        AudioStart = Offset();
      }
    }
    if (!Owner.FNonseekable) {
      while (const std::optional<TFrameHeader> f = Sync(false)) {
        if (!Fill(static_cast<size_t>(f->Bytes))) break;
        Offsets.push_back(Offset());
        BufPos += static_cast<size_t>(f->Bytes);
      }
      if (Offsets.empty()) return MPEGDLL_INPUT_ERROR;
    }
    return MPEGDLL_OK;
  }

  // Samples per channel the whole stream decodes to.
  [[nodiscard]] int64_t TotalSamples(int64_t sourceSize) const {
    int64_t frames = static_cast<int64_t>(Offsets.size());
    if (Offsets.empty()) {
      if (Info && Info->Frames >= 0) {
        frames = Info->Frames;
      } else if (sourceSize > AudioStart) {
        // No table of frames: the size at the first frame's bitrate.
        frames = (sourceSize - AudioStart) / std::max(First.Bytes, 1);
      }
    }
    const int64_t samples = frames * First.Samples - Trim();
    return std::max<int64_t>(samples, 0);
  }

  // Samples the encoder added, at the start and at the end.
  [[nodiscard]] int64_t Trim() const {
    return Info && Info->Gapless ? Info->Delay + Info->Padding : 0;
  }
  [[nodiscard]] int64_t LeadIn() const {
    return Info && Info->Gapless ? Info->Delay + kDecoderDelay : 0;
  }

  // The codec -----------------------------------------------------------------
  int OpenCodec() {
    if (First.Layer != 3) return MPEGDLL_DECODER_ERROR;
    MPEGLAYER3WAVEFORMAT in{};
    in.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    in.wfx.nChannels = static_cast<WORD>(First.Channels);
    in.wfx.nSamplesPerSec = static_cast<DWORD>(First.Rate);
    in.wfx.nAvgBytesPerSec = static_cast<DWORD>(First.Bitrate * 1000 / 8);
    in.wfx.nBlockAlign = 1;
    in.wfx.wBitsPerSample = 0;
    in.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    in.wID = MPEGLAYER3_ID_MPEG;
    in.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    in.nBlockSize = static_cast<WORD>(First.Bytes);
    in.nFramesPerBlock = 1;
    in.nCodecDelay = 0;
    WAVEFORMATEX out{};
    out.wFormatTag = WAVE_FORMAT_PCM;
    out.nChannels = static_cast<WORD>(First.Channels);
    out.nSamplesPerSec = static_cast<DWORD>(First.Rate);
    out.wBitsPerSample = 16;
    out.nBlockAlign = static_cast<WORD>(2 * First.Channels);
    out.nAvgBytesPerSec = out.nSamplesPerSec * out.nBlockAlign;
    if (acmStreamOpen(&Stream, nullptr, reinterpret_cast<WAVEFORMATEX*>(&in), &out, nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) {
      Stream = nullptr;
      return MPEGDLL_DECODER_ERROR;
    }
    DWORD outBytes = 0;
    if (acmStreamSize(Stream, kMaxFrameBytes, &outBytes, ACM_STREAMSIZEF_SOURCE) !=
        MMSYSERR_NOERROR) {
      return MPEGDLL_DECODER_ERROR;
    }
    // Room for a few frames' output in case the codec holds one back.
    Src.resize(kMaxFrameBytes * 2);
    Dst.resize(std::max<DWORD>(outBytes, 1152 * 4) * 4);
    StreamHeader = ACMSTREAMHEADER{};
    StreamHeader.cbStruct = sizeof(ACMSTREAMHEADER);
    StreamHeader.pbSrc = Src.data();
    StreamHeader.cbSrcLength = static_cast<DWORD>(Src.size());
    StreamHeader.pbDst = Dst.data();
    StreamHeader.cbDstLength = static_cast<DWORD>(Dst.size());
    if (acmStreamPrepareHeader(Stream, &StreamHeader, 0) != MMSYSERR_NOERROR) {
      return MPEGDLL_DECODER_ERROR;
    }
    Prepared = true;
    return MPEGDLL_OK;
  }

  void CloseCodec() {
    if (Stream == nullptr) return;
    if (Prepared) {
      StreamHeader.cbSrcLength = static_cast<DWORD>(Src.size());
      StreamHeader.cbDstLength = static_cast<DWORD>(Dst.size());
      acmStreamUnprepareHeader(Stream, &StreamHeader, 0);
    }
    acmStreamClose(Stream, 0);
    Stream = nullptr;
    Prepared = false;
  }

  // Decodes the bytes waiting in Src (and, at the end, what the codec holds)
  // onto the sample queue; false when the codec fails.
  bool Convert(bool end) {
    StreamHeader.cbSrcLength = static_cast<DWORD>(SrcBytes);
    StreamHeader.cbDstLength = static_cast<DWORD>(Dst.size());
    StreamHeader.cbSrcLengthUsed = StreamHeader.cbDstLengthUsed = 0;
    DWORD flags = end ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN;
    if (!Started) flags |= ACM_STREAMCONVERTF_START;
    if (acmStreamConvert(Stream, &StreamHeader, flags) != MMSYSERR_NOERROR) return false;
    Started = true;
    const DWORD used = std::min<DWORD>(StreamHeader.cbSrcLengthUsed, static_cast<DWORD>(SrcBytes));
    std::memmove(Src.data(), Src.data() + used, SrcBytes - used);
    SrcBytes -= used;
    const auto* samples = reinterpret_cast<const int16_t*>(Dst.data());
    Pcm.insert(Pcm.end(), samples, samples + StreamHeader.cbDstLengthUsed / 2);
    return true;
  }

  // Feeds frames to the codec until the queue holds samples; false at the end.
  bool Refill() {
    while (Pcm.size() - PcmPos == 0) {
      if (Ended) return false;
      Pcm.clear();
      PcmPos = 0;
      if (!NextFrame(Frame)) {
        Ended = true;
        if (!Convert(true)) return false;
        continue;
      }
      if (SrcBytes + Frame.size() > Src.size()) SrcBytes = 0;  // the codec took nothing: drop it
      std::memcpy(Src.data() + SrcBytes, Frame.data(), Frame.size());
      SrcBytes += Frame.size();
      if (!Convert(false)) {
        // A damaged frame is dropped; a stream of nothing else ends.
        if (++Failures > kMaxFailures) return false;
        acmStreamReset(Stream, 0);
        Started = false;
        SrcBytes = 0;
        continue;
      }
      Failures = 0;
      // Lead-in and pre-roll are not part of the song.
      const auto channels = static_cast<size_t>(First.Channels);
      const size_t skip = std::min<size_t>(static_cast<size_t>(Skip), Pcm.size() / channels);
      PcmPos = skip * channels;
      Skip -= static_cast<int64_t>(skip);
    }
    return true;
  }

  // Decoding starts over at the stream's sample `sample` (after the trim);
  // for sources that can seek.
  int StartAt(int64_t sample) {
    const int64_t raw = sample + LeadIn();
    const int64_t frame = std::clamp<int64_t>(raw / First.Samples - kSeekPreroll, 0,
                                              static_cast<int64_t>(Offsets.size()) - 1);
    if (!SeekTo(Offsets[static_cast<size_t>(frame)])) return MPEGDLL_DECODER_ERROR;
    if (Started) {
      acmStreamReset(Stream, 0);
      Started = false;
    }
    SrcBytes = 0;
    Pcm.clear();
    PcmPos = 0;
    Ended = false;
    Failures = 0;
    Skip = raw - frame * First.Samples;
    Left = TotalSamples(SourceSize) - sample;
    return MPEGDLL_OK;
  }

  TDecoder& Owner;
  std::FILE* File = nullptr;
  int64_t SourceSize = 0;
  std::vector<uint8_t> Buf;
  size_t BufPos = 0;
  int64_t BufOffset = 0;

  TFrameHeader First;
  std::array<uint8_t, 4> Header{};
  int64_t AudioStart = 0;
  std::optional<TEncoderInfo> Info;
  std::vector<int64_t> Offsets;
  std::vector<uint8_t> Frame;

  HACMSTREAM Stream = nullptr;
  ACMSTREAMHEADER StreamHeader{};
  bool Prepared = false;
  bool Started = false;
  std::vector<uint8_t> Src;
  size_t SrcBytes = 0;
  std::vector<uint8_t> Dst;
  std::vector<int16_t> Pcm;
  size_t PcmPos = 0;
  bool Ended = false;
  int Failures = 0;
  int64_t Skip = 0;
  int64_t Left = INT64_MAX;
};

TDecoder::TDecoder() = default;

TDecoder::~TDecoder() {
  Close();
}

int TDecoder::OpenFile(const std::string& path) {
  Close();
  std::FILE* file = OpenNamedFile(path, fmReadBinary);
  if (file == nullptr) return MPEGDLL_INPUT_ERROR;
  FEngine = std::make_unique<TEngine>(*this);
  FEngine->File = file;
  if (_fseeki64(file, 0, SEEK_END) == 0) FEngine->SourceSize = _ftelli64(file);
  _fseeki64(file, 0, SEEK_SET);
  return Begin();
}

int TDecoder::OpenStream(const TStreamProcs& procs) {
  Close();
  if (procs.Open == nullptr || procs.Read == nullptr) return MPEGDLL_INPUT_ERROR;
  FProcs = procs;
  FFromStream = true;
  uint8_t nonseekable = 0;
  FStream = nullptr;
  FProcs.Open(FProcs.Host, &nonseekable, &FStream);
  FNonseekable = nonseekable != 0 || FProcs.Seek == nullptr;
  FEngine = std::make_unique<TEngine>(*this);
  int32_t size = -1;
  if (FProcs.Size != nullptr) FProcs.Size(FProcs.Host, FStream, &size);
  FEngine->SourceSize = std::max<int32_t>(size, 0);
  return Begin();
}

int TDecoder::Begin() {
  int err = FEngine->Scan();
  if (err == MPEGDLL_OK) err = FEngine->OpenCodec();
  if (err != MPEGDLL_OK) {
    Close();
    return err;
  }
  const TFrameHeader& first = FEngine->First;
  FRate = first.Rate;
  FChannels = first.Channels;
  FBitrate = first.Bitrate;
  FLayer = first.Layer;
  FLengthMs = static_cast<int32_t>(FEngine->TotalSamples(FEngine->SourceSize) * 1000 / FRate);
  FAtStart = true;
  if (!FNonseekable) return FEngine->StartAt(0);
  // A source that cannot seek goes on from where the scan stopped: the first
  // audio frame, or the one after the encoder's information.
  FEngine->Skip = FEngine->LeadIn();
  FEngine->Left = FEngine->Info || FEngine->SourceSize > 0
                      ? FEngine->TotalSamples(FEngine->SourceSize)
                      : INT64_MAX;
  return MPEGDLL_OK;
}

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
  FAtStart = true;
  if (!FNonseekable) return FEngine->StartAt(0);
  uint8_t ok = 0;
  if (FProcs.Restart != nullptr) FProcs.Restart(FProcs.Host, FStream, &ok);
  if (ok == 0) return MPEGDLL_NONSEEKABLE;
  // The source starts over: so does the reading of its frames.
  auto engine = std::make_unique<TEngine>(*this);
  engine->SourceSize = FEngine->SourceSize;
  FEngine = std::move(engine);
  return Begin();
}

int TDecoder::SeekMs(int32_t ms) {
  if (!FEngine) return MPEGDLL_INCORRECT_MODE;
  if (FNonseekable) return MPEGDLL_NONSEEKABLE;
  const int64_t sample = int64_t(std::max(ms, 0)) * FRate / 1000;
  FAtStart = sample == 0;
  return FEngine->StartAt(sample);
}

long TDecoder::Read(int16_t* out, size_t frames) {
  FAtStart = false;
  TEngine& e = *FEngine;
  const auto channels = static_cast<size_t>(FChannels);
  size_t done = 0;
  while (done < frames && e.Left > 0) {
    if (!e.Refill()) {
      if (!e.Ended) return done > 0 ? static_cast<long>(done) : -1;
      break;
    }
    const auto wanted = static_cast<size_t>(std::min<int64_t>(e.Left, int64_t(frames - done)));
    const size_t take = std::min(wanted, (e.Pcm.size() - e.PcmPos) / channels);
    std::memcpy(out + done * channels, e.Pcm.data() + e.PcmPos, take * channels * sizeof(int16_t));
    e.PcmPos += take * channels;
    e.Left -= static_cast<int64_t>(take);
    done += take;
  }
  return static_cast<long>(done);
}
