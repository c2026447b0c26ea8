// GIF through giflib: the first image of the file on a bitmap of the logical
// screen's size. Records are read one at a time, so the later frames of an
// animation cost nothing.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/PictureDecoder.h"
#include "platform/portable/DecoderSupport.h"
#include "system/Files.h"

namespace {

// Where giflib reads from: the bytes in memory, or a file we opened
// ourselves (giflib's own open would wait on a named pipe for ever).
struct TGifInput {
  std::span<const uint8_t> Bytes;
  size_t Pos = 0;
  TFileHandle File;
};

int ReadInput(GifFileType* gif, GifByteType* data, int length) {
  auto* in = static_cast<TGifInput*>(gif->UserData);
  const size_t want = static_cast<size_t>(std::max(length, 0));
  if (in->File) return static_cast<int>(std::fread(data, 1, want, in->File.get()));
  const size_t n = std::min(want, in->Bytes.size() - in->Pos);
  if (n > 0) std::memcpy(data, in->Bytes.data() + in->Pos, n);
  in->Pos += n;
  return static_cast<int>(n);
}

struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using TGifFile = std::unique_ptr<GifFileType, TGifCloser>;

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "unreadable GIF";
}

// Opens the file and reads the logical screen descriptor.
TDecoded<TGifFile> Open(const TPictureSource& source, TGifInput& input) {
  if (source.InMemory()) {
    input.Bytes = source.Bytes();
  } else {
    std::string whyNot;
    input.File = OpenFileForRead(source.Path(), &whyNot);
    if (!input.File) return TDecoded<TGifFile>::Fail(whyNot);
  }
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadInput, &error);
  if (!gif) return TDecoded<TGifFile>::Fail(GifError(error));
  return TGifFile(gif);
}

TPixel PaletteColor(const ColorMapObject* map, int index) {
  if (!map || index < 0 || index >= map->ColorCount) return 0;
  const GifColorType& c = map->Colors[index];
  return TPixel{c.Red} << 16 | TPixel{c.Green} << 8 | c.Blue;
}

// Skips records up to the first image descriptor and reads it.
std::optional<std::string> FindFirstImage(GifFileType* gif) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return GifError(gif->Error);
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return GifError(gif->Error);
      return std::nullopt;
    }
    if (type == TERMINATE_RECORD_TYPE) return std::string("GIF holds no image");
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code;
    GifByteType* block;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return GifError(gif->Error);
    while (block)
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return GifError(gif->Error);
  }
}

// The image's rows in the order they are stored (interlaced: four passes).
std::vector<int> InterlacedOrder(int height) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(height));
  constexpr int start[4] = {0, 4, 2, 1};
  constexpr int step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
  return order;
}

// Screen rows for the sink: the background, with the image's pixels where a
// row of it lands (`line`: its palette indices, none for a row not decoded).
class TScreenRows {
 public:
  TScreenRows(GifFileType* gif, TRowSink& sink)
      : FGif(gif),
        FSink(sink),
        FMap(gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap),
        FBackground(PaletteColor(gif->SColorMap, gif->SBackGroundColor)) {
    sink.Begin({gif->SWidth, gif->SHeight}, false);
  }

  void Add(const GifPixelType* line) {
    TPixel* out = FSink.NextRow();
    std::fill(out, out + FGif->SWidth, FBackground);
    if (line) {
      const GifImageDesc& d = FGif->Image;
      const int x1 = std::min(d.Width, FGif->SWidth - d.Left);
      for (int x = 0; x < x1; ++x) out[d.Left + x] = PaletteColor(FMap, line[x]);
    }
    FSink.AddRow();
  }

 private:
  GifFileType* FGif;
  TRowSink& FSink;
  const ColorMapObject* FMap;
  TPixel FBackground;
};

// Hands the screen to `sink` row by row, the image drawn at its offset and
// clipped. Damaged data ends the drawing; the rows read so far stay. Image
// rows below the screen are not decoded: a tall image on a small screen
// costs only what shows.
void DrawImage(GifFileType* gif, TRowSink& sink) {
  const GifImageDesc& d = gif->Image;
  const int visible = std::clamp(gif->SHeight - d.Top, 0, d.Height);
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  TScreenRows screen(gif, sink);
  bool reading = true;
  for (int y = 0; y < gif->SHeight; ++y) {
    const int row = y - d.Top;
    const bool inImage = row >= 0 && row < visible;
    reading = reading && (!inImage || DGifGetLine(gif, line.data(), d.Width) != GIF_ERROR);
    screen.Add(inImage && reading ? line.data() : nullptr);
  }
}

// An interlaced image's rows come in four passes over the picture, so its
// visible rows are held as palette indices, then handed on in order.
void DrawInterlacedImage(GifFileType* gif, TRowSink& sink) {
  const GifImageDesc& d = gif->Image;
  const int visible = std::clamp(gif->SHeight - d.Top, 0, d.Height);
  const auto width = static_cast<size_t>(d.Width);
  std::vector<GifPixelType> indices(width * static_cast<size_t>(visible));
  std::vector<GifPixelType> skipped(width);
  std::vector<bool> decoded(static_cast<size_t>(visible), false);
  const std::vector<int> order = InterlacedOrder(d.Height);
  size_t end = order.size();
  while (end > 0 && order[end - 1] >= visible) --end;
  for (size_t i = 0; i < end; ++i) {
    const int row = order[i];
    GifPixelType* to = row < visible ? indices.data() + width * row : skipped.data();
    if (DGifGetLine(gif, to, d.Width) == GIF_ERROR) break;
    if (row < visible) decoded[row] = true;
  }
  TScreenRows screen(gif, sink);
  for (int y = 0; y < gif->SHeight; ++y) {
    const int row = y - d.Top;
    const bool shown = row >= 0 && row < visible && decoded[row];
    screen.Add(shown ? indices.data() + width * row : nullptr);
  }
}

// LZW codes are at least 3 bits wide and none stands for more than 4096
// pixels, so each byte of a file fills at most this many pixels. A file too
// short to fill its screen and its first image is refused before the screen
// is allocated.
constexpr int64_t kMaxPixelsPerByte = 8 * 4096 / 3;

std::optional<std::string> CheckGifData(const TPictureSource& source, const GifFileType& gif) {
  const auto length = SourceLength(source);
  if (!length.Ok()) return length.Error();
  const int64_t pixels =
      std::max(int64_t{gif.SWidth} * gif.SHeight, int64_t{gif.Image.Width} * gif.Image.Height);
  if (pixels / kMaxPixelsPerByte > static_cast<int64_t>(length.Value()))
    return "GIF too short for its size (" + std::to_string(length.Value()) + " bytes)";
  return std::nullopt;
}

}  // namespace

TDecoded<TSize> ReadGifSize(const TPictureSource& source) {
  TGifInput input;
  auto gif = Open(source, input);
  if (!gif.Ok()) return TDecoded<TSize>::Fail(gif.Error());
  return TSize{gif.Value()->SWidth, gif.Value()->SHeight};
}

TDecoded<TSize> DecodeGifRows(const TPictureSource& source, TRowSink& sink,
                              const TDecodeLimits& limits) {
  TGifInput input;
  auto opened = Open(source, input);
  if (!opened.Ok()) return TDecoded<TSize>::Fail(opened.Error());
  GifFileType* gif = opened.Value().get();
  if (auto e = CheckPictureSize(gif->SWidth, gif->SHeight, limits))
    return TDecoded<TSize>::Fail(*e);
  if (auto e = FindFirstImage(gif)) return TDecoded<TSize>::Fail(*e);
  const GifImageDesc& d = gif->Image;
  // The image's area bounds the decoding time, whatever the screen's size.
  if (auto e = CheckPictureSize(d.Width, d.Height, limits)) return TDecoded<TSize>::Fail(*e);
  if (!d.ColorMap && !gif->SColorMap) return TDecoded<TSize>::Fail("GIF has no colour table");
  if (auto e = CheckGifData(source, *gif)) return TDecoded<TSize>::Fail(*e);
  if (d.Interlace) {
    const int64_t held = int64_t{d.Width} * std::clamp(gif->SHeight - d.Top, 0, d.Height);
    if (auto e = CheckHeldBytes(held, "interlaced GIF", limits)) return TDecoded<TSize>::Fail(*e);
    DrawInterlacedImage(gif, sink);
  } else {
    DrawImage(gif, sink);
  }
  return TSize{gif->SWidth, gif->SHeight};
}

TDecoded<TBitmap> DecodeGif(const TPictureSource& source, const TDecodeLimits& limits) {
  TPictureRows rows;
  const auto decoded = DecodeGifRows(source, rows, limits);
  if (!decoded.Ok()) return TDecoded<TBitmap>::Fail(decoded.Error());
  return std::move(rows.Take().Bitmap);
}
