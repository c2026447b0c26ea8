// The fuzz seeds are real files written by other software; every one must
// decode, and the lossless ones must agree with each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/SourceTree.h"
#include "platform/PictureDecoder.h"

namespace {

namespace fs = std::filesystem;

fs::path Corpus(const std::string& format) {
  return SourcePath("fuzz/corpus/" + format);
}

struct TFormat {
  const char* Name;
  std::function<TDecoded<TSize>(const TPictureSource&)> Size;
  std::function<TDecoded<TBitmap>(const TPictureSource&)> Decode;
};

template <class T>
TDecoded<TBitmap> Flat(TDecoded<T> d) {
  if (!d.Ok()) return TDecoded<TBitmap>::Fail(d.Error());
  if constexpr (std::is_same_v<T, TPicture>)
    return FlattenPicture(std::move(d.Value()), 0);
  else
    return d.Value();
}

const TFormat kFormats[] = {
    {"jpeg", ReadJpegSize, [](const auto& s) { return DecodeJpeg(s); }},
    {"gif", ReadGifSize, [](const auto& s) { return DecodeGif(s); }},
    {"bmp", ReadBmpSize, [](const auto& s) { return DecodeBmp(s); }},
    {"ico", ReadIcoSize, [](const auto& s) { return Flat(DecodeIco(s)); }},
    {"png", ReadPngSize, [](const auto& s) { return Flat(DecodePng(s)); }},
    {"webp", ReadWebpSize, [](const auto& s) { return Flat(DecodeWebp(s)); }},
    {"heif", ReadHeifSize, [](const auto& s) { return Flat(DecodeHeif(s)); }},
};

// Inputs that once crashed a decoder or made it allocate without bound are
// kept in the corpus under these prefixes; the fuzz runs replay them with a
// memory limit, and here they must fail cleanly.
bool IsRegression(const fs::path& p) {
  const std::string name = p.filename().string();
  return name.starts_with("crash-") || name.starts_with("oom-");
}

TEST(Corpus, EverySeedDecodes) {
  for (const TFormat& format : kFormats) {
    const fs::path dir = Corpus(format.Name);
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& entry : fs::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      const auto source = TPictureSource::File(entry.path().string());
      if (IsRegression(entry.path())) {
        EXPECT_FALSE(format.Decode(source).Ok());
        continue;
      }
      const auto size = format.Size(source);
      ASSERT_TRUE(size.Ok()) << size.Error();
      const auto bitmap = format.Decode(source);
      ASSERT_TRUE(bitmap.Ok()) << bitmap.Error();
      EXPECT_EQ(bitmap.Value().Width(), size.Value().Width);
      EXPECT_EQ(bitmap.Value().Height(), size.Value().Height);
    }
  }
}

TEST(Corpus, LosslessCopiesAgree) {
  const auto png = DecodePng(TPictureSource::File((Corpus("png") / "rgb.png").string()));
  ASSERT_TRUE(png.Ok()) << png.Error();
  for (const char* bmp : {"rgb24.bmp", "v5-32.bmp"}) {
    const auto decoded = DecodeBmp(TPictureSource::File((Corpus("bmp") / bmp).string()));
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    EXPECT_EQ(decoded.Value(), png.Value().Bitmap) << bmp;
  }
}

}  // namespace
