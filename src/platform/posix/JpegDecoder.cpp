// JPEG through libjpeg-turbo. libjpeg reports errors by longjmp, so every
// libjpeg call runs inside a small step function that holds no C++ object
// with a destructor; the resources live in TJpegReader.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
// jerror.h after jpeglib.h: it needs its types.
#include <jerror.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <mutex>

#include <time.h>

#include "base/WorkerPool.h"
#include "platform/PictureDecoder.h"
#include "platform/portable/DecoderSupport.h"
#include "raster/Resample.h"
#include "system/Files.h"

namespace {

struct TJpegError {
  jpeg_error_mgr Manager;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX] = "";
};

void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<TJpegError*>(info->err);
  info->err->format_message(info, e->Message);
  std::longjmp(e->Jump, 1);
}

// Warnings (corrupt data, premature end) leave the decode running: libjpeg
// fills what is missing, and the picture keeps what was decoded.
void OnMessage(j_common_ptr, int) {}

// A file source with a large buffer: libjpeg-turbo's fast Huffman decoder
// runs only while several kilobytes are buffered, which its own 4 KB stdio
// source often lacks.
struct TFileSource {
  jpeg_source_mgr Manager{};
  FILE* File = nullptr;
  std::vector<JOCTET> Buffer = std::vector<JOCTET>(size_t{1} << 16);
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillBuffer(j_decompress_ptr info) {
  auto* source = reinterpret_cast<TFileSource*>(info->src);
  size_t n = std::fread(source->Buffer.data(), 1, source->Buffer.size(), source->File);
  if (n == 0) {
    // As libjpeg's own sources do: an end marker and a warning, so that what
    // was decoded stays.
    source->Buffer[0] = 0xFF;
    source->Buffer[1] = JPEG_EOI;
    n = 2;
    WARNMS(info, JWRN_JPEG_EOF);
  }
  source->Manager.next_input_byte = source->Buffer.data();
  source->Manager.bytes_in_buffer = n;
  return TRUE;
}

void SkipData(j_decompress_ptr info, long count) {
  jpeg_source_mgr* m = info->src;
  if (count <= 0) return;
  while (count > static_cast<long>(m->bytes_in_buffer)) {
    count -= static_cast<long>(m->bytes_in_buffer);
    m->fill_input_buffer(info);
  }
  m->next_input_byte += count;
  m->bytes_in_buffer -= static_cast<size_t>(count);
}

void AttachFile(jpeg_decompress_struct& info, TFileSource& source) {
  source.Manager.init_source = InitSource;
  source.Manager.fill_input_buffer = FillBuffer;
  source.Manager.skip_input_data = SkipData;
  source.Manager.resync_to_restart = jpeg_resync_to_restart;
  source.Manager.term_source = TermSource;
  info.src = &source.Manager;
}

class TJpegReader {
 public:
  TJpegReader() {
    FInfo.err = jpeg_std_error(&FError.Manager);
    FError.Manager.error_exit = OnError;
    FError.Manager.emit_message = OnMessage;
  }
  ~TJpegReader() {
    if (FCreated) jpeg_destroy_decompress(&FInfo);
  }
  TJpegReader(const TJpegReader&) = delete;
  TJpegReader& operator=(const TJpegReader&) = delete;

  jpeg_decompress_struct& Info() { return FInfo; }
  TJpegError& Error() { return FError; }
  [[nodiscard]] std::string Message() const { return FError.Message; }
  bool& Created() { return FCreated; }
  TFileHandle& File() { return FFile; }
  TFileSource& Source() { return FSource; }

 private:
  jpeg_decompress_struct FInfo{};
  TJpegError FError{};
  bool FCreated = false;
  TFileHandle FFile;
  TFileSource FSource;
};

bool OpenStep(jpeg_decompress_struct& info, TJpegError& error, bool& created, TFileSource* file,
              std::span<const uint8_t> bytes, unsigned long memoryCap) {
  if (setjmp(error.Jump)) return false;
  jpeg_create_decompress(&info);
  created = true;
  // Past this, libjpeg fails instead of allocating (a progressive picture
  // keeps all its coefficients in memory).
  info.mem->max_memory_to_use = static_cast<long>(memoryCap);
  if (file)
    AttachFile(info, *file);
  else
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  return true;
}

bool StartStep(jpeg_decompress_struct& info, TJpegError& error, unsigned scale) {
  if (setjmp(error.Jump)) return false;
  info.scale_num = scale;
  info.scale_denom = 8;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // Four bytes per pixel either way; BGRX bytes are 0xXXRRGGBB words.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  return true;
}

bool ReadStep(jpeg_decompress_struct& info, TJpegError& error, JSAMPARRAY rows, JDIMENSION count,
              JDIMENSION& read) {
  if (setjmp(error.Jump)) return false;
  read = jpeg_read_scanlines(&info, rows, count);
  return true;
}

// Passes over `count` rows: their data is read, but not transformed.
bool SkipStep(jpeg_decompress_struct& info, TJpegError& error, JDIMENSION count) {
  if (setjmp(error.Jump)) return false;
  jpeg_skip_scanlines(&info, count);
  return true;
}

std::optional<std::string> Open(TJpegReader& r, const TPictureSource& source,
                                const TDecodeLimits& limits) {
  if (!source.InMemory()) {
    std::string whyNot;
    r.File() = OpenFileForRead(source.Path(), &whyNot);
    if (!r.File()) return whyNot;
  } else if (source.Bytes().empty()) {
    return std::string("empty file");
  }
  // The budget for what is held whole, with room for libjpeg's row buffers.
  const auto cap =
      static_cast<unsigned long>(std::min<int64_t>(limits.MaxHeldBytes + (32 << 20), 1L << 31));
  r.Source().File = r.File().get();
  TFileSource* file = source.InMemory() ? nullptr : &r.Source();
  if (!OpenStep(r.Info(), r.Error(), r.Created(), file, source.Bytes(), cap)) return r.Message();
  return std::nullopt;
}

// Converts decoded rows to 0x00RRGGBB in place. CMYK from Adobe files is
// stored inverted, as nearly every CMYK JPEG is.
void FinishRow(TPixel* row, int width, bool cmyk, bool inverted) {
  if (!cmyk) {
    for (int x = 0; x < width; ++x) row[x] &= 0xFFFFFF;
    return;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(row);
  for (int x = 0; x < width; ++x) {
    uint32_t c = bytes[4 * x], m = bytes[4 * x + 1], y = bytes[4 * x + 2], k = bytes[4 * x + 3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    row[x] = ((c * k + 127) / 255) << 16 | ((m * k + 127) / 255) << 8 | (y * k + 127) / 255;
  }
}

bool IsCmyk(const jpeg_decompress_struct& info) {
  return info.out_color_space == JCS_CMYK;
}

// How a reduced decode picks its DCT scale.
enum class TScaleChoice {
  // The smallest n/8 whose output still covers the target.
  scSmallest,
  // The same, except that 3/8 becomes 4/8 for subsampled chroma:
  // libjpeg-turbo has vector code for the 4x4 inverse transform and plain
  // C for 3x3, which made the load of a 4:2:0 photo 3% faster with the
  // filter after it; at 4:4:4 the larger output ate the gain (1-2% slower,
  // bench/jpegload).
  scVectorised,
};

bool Subsampled(const jpeg_decompress_struct& info) {
  return info.max_h_samp_factor > 1 || info.max_v_samp_factor > 1;
}

unsigned ChooseScale(const jpeg_decompress_struct& info, TSize target, TScaleChoice choice) {
  for (unsigned n = 1; n < 8; ++n) {
    const int64_t w = (int64_t{info.image_width} * n + 7) / 8;
    const int64_t h = (int64_t{info.image_height} * n + 7) / 8;
    if (w >= target.Width && h >= target.Height)
      return n == 3 && choice == TScaleChoice::scVectorised && Subsampled(info) ? 4 : n;
  }
  return 8;
}

// A file of several scans (progressive, or components stored one after the
// other) is decoded only once the last scan is in: libjpeg holds every
// coefficient of the picture, two bytes a sample, whatever the output scale.
std::optional<std::string> CheckScans(jpeg_decompress_struct& info, const TDecodeLimits& limits) {
  if (!jpeg_has_multiple_scans(&info)) return std::nullopt;
  int64_t bytes = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& comp = info.comp_info[c];
    const int64_t h = comp.h_samp_factor, v = comp.v_samp_factor;
    bytes += (comp.width_in_blocks + h - 1) / h * h * ((comp.height_in_blocks + v - 1) / v * v) *
             int64_t{DCTSIZE2} * 2;
  }
  return CheckHeldBytes(bytes, "progressive JPEG", limits);
}

// Nearest source index for each of `to` destination positions (pixel centres).
std::vector<int> SampleMap(int from, int to) {
  std::vector<int> map(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i)
    map[i] = static_cast<int>((int64_t{2} * i + 1) * from / (int64_t{2} * to));
  return map;
}

}  // namespace

TDecoded<TSize> ReadJpegSize(const TPictureSource& source) {
  TJpegReader r;
  if (auto e = Open(r, source, {})) return TDecoded<TSize>::Fail(*e);
  return TSize{static_cast<int>(r.Info().image_width), static_cast<int>(r.Info().image_height)};
}

namespace {

// The whole picture at `scale`/8, or at the smallest scale that covers
// `cover` when given. Only the sides of the source are capped when it is
// scaled down; the output is checked against `limits`.
TDecoded<TBitmap> DecodeWhole(const TPictureSource& source, const TSize* cover,
                              const TDecodeLimits& limits) {
  TJpegReader r;
  if (auto e = Open(r, source, limits)) return TDecoded<TBitmap>::Fail(*e);
  jpeg_decompress_struct& info = r.Info();
  const unsigned scale = cover ? ChooseScale(info, *cover, TScaleChoice::scSmallest) : 8;
  const int64_t outW = (int64_t{info.image_width} * scale + 7) / 8;
  const int64_t outH = (int64_t{info.image_height} * scale + 7) / 8;
  if (info.image_width > static_cast<unsigned>(limits.MaxSide) ||
      info.image_height > static_cast<unsigned>(limits.MaxSide))
    return TDecoded<TBitmap>::Fail("picture too large (" + std::to_string(info.image_width) + "x" +
                                   std::to_string(info.image_height) + ")");
  if (auto e = CheckPictureSize(outW, outH, limits)) return TDecoded<TBitmap>::Fail(*e);
  if (auto e = CheckScans(info, limits)) return TDecoded<TBitmap>::Fail(*e);
  if (!StartStep(info, r.Error(), scale)) return TDecoded<TBitmap>::Fail(r.Message());
  TBitmap bitmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  // Rows go straight into the bitmap; a hard error keeps the rows decoded.
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW row = reinterpret_cast<JSAMPROW>(bitmap.Row(y));
    JDIMENSION read = 0;
    if (!ReadStep(info, r.Error(), &row, 1, read) || read == 0) break;
    FinishRow(bitmap.Row(y), bitmap.Width(), IsCmyk(info), info.saw_Adobe_marker);
  }
  return bitmap;
}

// Opens `source` on `r` and starts decoding at a DCT scale whose output
// still covers `target`. The full-size picture is never held, so its
// area is capped only for time (MaxSourcePixels).
std::optional<std::string> StartReduced(TJpegReader& r, const TPictureSource& source, TSize target,
                                        TScaleChoice choice, const TDecodeLimits& limits) {
  if (auto e = CheckPictureSize(target.Width, target.Height, limits)) return e;
  if (auto e = Open(r, source, limits)) return e;
  jpeg_decompress_struct& info = r.Info();
  if (info.image_width > static_cast<unsigned>(limits.MaxSide) ||
      info.image_height > static_cast<unsigned>(limits.MaxSide) ||
      int64_t{info.image_width} * info.image_height > limits.MaxSourcePixels)
    return "picture too large (" + std::to_string(info.image_width) + "x" +
           std::to_string(info.image_height) + ")";
  if (auto e = CheckScans(info, limits)) return e;
  if (!StartStep(info, r.Error(), ChooseScale(info, target, choice))) return r.Message();
  return std::nullopt;
}

}  // namespace

TDecoded<TBitmap> DecodeJpeg(const TPictureSource& source, const TDecodeLimits& limits) {
  return DecodeWhole(source, nullptr, limits);
}

namespace {

// Decodes rows into `resampler` until it has written its band or the
// picture ends; a hard error keeps the rows written. `before` runs ahead of
// each row.
template <class TBefore>
void DecodeInto(TJpegReader& r, TRowResampler& resampler, TBefore before) {
  jpeg_decompress_struct& info = r.Info();
  while (info.output_scanline < info.output_height) {
    before();
    if (resampler.Finished()) break;
    TPixel* row = resampler.NextRow();
    JSAMPROW rows = reinterpret_cast<JSAMPROW>(row);
    JDIMENSION read = 0;
    if (!ReadStep(info, r.Error(), &rows, 1, read) || read == 0) break;
    FinishRow(row, static_cast<int>(info.output_width), IsCmyk(info), info.saw_Adobe_marker);
    resampler.AddRow(row);
  }
}

// Below this many source pixels one thread decodes the whole picture.
constexpr int64_t kSplitPixels = int64_t{1} << 21;

// A smooth decode on two threads. Huffman decoding cannot start mid-file,
// but passing over rows without transforming them costs about two thirds
// of decoding them. So the top decoder decodes from the top, while the
// bottom one passes over rows until what is left below it takes no longer
// than what the top decoder has left above it; it then takes the
// destination rows from there on, and the top decoder stops where they
// begin.
struct TSplit {
  std::mutex Lock;
  int Boundary;       // the bottom band's first destination row
  int TopSource = 0;  // source rows the top decoder has begun
  bool TopDone = false;
};

// Whether the calling thread got less than most of a core over the last
// few milliseconds (judged each time that much has passed).
class TCpuShare {
 public:
  TCpuShare() : FWall(std::chrono::steady_clock::now()), FCpu(ThreadCpu()) {}
  [[nodiscard]] bool Busy() {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> wall = now - FWall;
    if (wall.count() < 0.003) return false;
    const double cpu = ThreadCpu();
    const bool busy = cpu - FCpu < 0.8 * wall.count();
    FWall = now;
    FCpu = cpu;
    return busy;
  }

 private:
  static double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  std::chrono::steady_clock::time_point FWall;
  double FCpu;
};

void DecodeBottom(const TPictureSource& source, TSize target, const TDecodeLimits& limits,
                  const TRowResampler& top, TBitmap& bitmap, TSplit& split) {
  TJpegReader r;
  if (StartReduced(r, source, target, TScaleChoice::scVectorised, limits)) return;
  jpeg_decompress_struct& info = r.Info();
  const int height = static_cast<int>(info.output_height);
  // Whole rows of blocks, which libjpeg passes over without decoding.
  const auto step = static_cast<JDIMENSION>(info.max_v_samp_factor * info.min_DCT_scaled_size);
  TCpuShare share;
  const bool forced = TWorkerPool::ThreadCountForced();
  int first = target.Height;  // the band's first destination row, once taken
  while (info.output_scanline < info.output_height) {
    // Passing over rows costs about two thirds of a decode: on a core that
    // other work keeps busy it would only slow the top decoder down.
    if (!forced && share.Busy()) return;
    const int at = static_cast<int>(info.output_scanline);
    {
      std::lock_guard lock(split.Lock);
      if (split.TopDone) return;
      if (2 * at >= height + split.TopSource) {
        // The first destination row whose source rows all lie below here;
        // the top decoder has not begun it, since it is behind.
        int lo = 0, hi = target.Height;
        while (lo < hi) {
          const int mid = (lo + hi) / 2;
          if (top.FirstSourceRowOf(mid) >= at)
            hi = mid;
          else
            lo = mid + 1;
        }
        first = lo;
        split.Boundary = first;
        break;
      }
    }
    if (!SkipStep(info, r.Error(), step)) return;
  }
  if (first >= target.Height) return;
  TRowResampler resampler(static_cast<int>(info.output_width), height, bitmap, first);
  const int gap = resampler.FirstSourceRow() - static_cast<int>(info.output_scanline);
  if (gap > 0 && !SkipStep(info, r.Error(), static_cast<JDIMENSION>(gap))) return;
  DecodeInto(r, resampler, [] {});
}

}  // namespace

TDecoded<TBitmap> DecodeJpegSmooth(const TPictureSource& source, TSize target,
                                   const TDecodeLimits& limits) {
  TJpegReader r;
  if (auto e = StartReduced(r, source, target, TScaleChoice::scVectorised, limits))
    return TDecoded<TBitmap>::Fail(*e);
  jpeg_decompress_struct& info = r.Info();
  TBitmap bitmap(target.Width, target.Height);
  // Each decoded row goes straight into the filter, which writes the
  // destination rows it completes.
  TRowResampler resampler(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                          bitmap);
  // A file of several scans is decoded whole before its first row comes,
  // so a second decoder would only repeat that.
  const bool twoThreads = !jpeg_has_multiple_scans(&info) &&
                          int64_t{info.image_width} * info.image_height >= kSplitPixels &&
                          TWorkerPool::DefaultThreadCount() >= 2;
  if (!twoThreads) {
    DecodeInto(r, resampler, [] {});
    return bitmap;
  }
  TSplit split;
  split.Boundary = target.Height;
  auto decodeTop = [&] {
    DecodeInto(r, resampler, [&] {
      std::lock_guard lock(split.Lock);
      resampler.SetEndRow(split.Boundary);
      split.TopSource = static_cast<int>(info.output_scanline) + 1;
    });
    std::lock_guard lock(split.Lock);
    split.TopDone = true;
  };
  TWorkerPool pool(2);
  pool.Run(2, [&](int part) {
    if (part == 0)
      decodeTop();
    else
      DecodeBottom(source, target, limits, resampler, bitmap, split);
  });
  return bitmap;
}

TDecoded<TBitmap> DecodeJpegCovering(const TPictureSource& source, TSize cover,
                                     const TDecodeLimits& limits) {
  if (auto e = CheckPictureSize(cover.Width, cover.Height, limits))
    return TDecoded<TBitmap>::Fail(*e);
  return DecodeWhole(source, &cover, limits);
}

TDecoded<TBitmap> DecodeJpegScaled(const TPictureSource& source, TSize target,
                                   const TDecodeLimits& limits) {
  TJpegReader r;
  if (auto e = StartReduced(r, source, target, TScaleChoice::scSmallest, limits))
    return TDecoded<TBitmap>::Fail(*e);
  jpeg_decompress_struct& info = r.Info();
  const int sw = static_cast<int>(info.output_width);
  const int sh = static_cast<int>(info.output_height);
  const std::vector<int> columns = SampleMap(sw, target.Width);
  const std::vector<int> rows = SampleMap(sh, target.Height);
  TBitmap bitmap(target.Width, target.Height);
  // One band of decoded rows at the reduced scale; each destination row takes
  // its pixels from the band row it maps to.
  const int bandRows = std::max(1, info.rec_outbuf_height);
  std::vector<TPixel> band(static_cast<size_t>(sw) * bandRows);
  std::vector<JSAMPROW> pointers(bandRows);
  for (int i = 0; i < bandRows; ++i)
    pointers[i] = reinterpret_cast<JSAMPROW>(band.data() + static_cast<size_t>(i) * sw);
  int y = 0;
  while (y < target.Height && info.output_scanline < info.output_height) {
    const int first = static_cast<int>(info.output_scanline);
    JDIMENSION read = 0;
    if (!ReadStep(info, r.Error(), pointers.data(), bandRows, read) || read == 0) break;
    for (; y < target.Height && rows[y] < first + static_cast<int>(read); ++y) {
      const TPixel* in = band.data() + static_cast<size_t>(rows[y] - first) * sw;
      TPixel* out = bitmap.Row(y);
      for (int x = 0; x < target.Width; ++x) out[x] = in[columns[x]];
      FinishRow(out, target.Width, IsCmyk(info), info.saw_Adobe_marker);
    }
  }
  return bitmap;
}
