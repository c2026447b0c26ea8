// Picture loading: decoder choice by extension, flattening, fitting, padding
// and what a failed load leaves behind.
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Fixture.h"
#include "common/SourceTree.h"
#include "common/TestSupport.h"
#include "platform/PictureDecoder.h"
#include "vorelscreen/FittedPicture.h"

namespace {

namespace fs = std::filesystem;

constexpr TColor Green = 0x00FF00;
constexpr TPixel GreenPixel = 0x00FF00;

class TLoadingTest : public ::testing::Test {
 protected:
  TLoadingTest() {
    Dir = fs::temp_directory_path() /
          ("vs_loading_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
    Vs.SetAutoSize(false);
    Vs.SetColor(Green);
  }
  ~TLoadingTest() override { fs::remove_all(Dir); }

  void Control(int w, int h) { Vs.SetBounds(0, 0, w, h); }
  void SetPicture(int w, int h) {
    TPictureObject p = PictureOf(Numbered(w, h));
    Vs.SetPicture(&p);
  }
  void SetPrevious(int w, int h) {
    auto p = std::make_unique<TPictureObject>();
    p->SetBitmap(TBitmap(w, h));
    Vs.SetPreviousPicture(std::move(p));
  }
  std::string WritePng(const std::string& name, const TBitmap& b) {
    const std::string path = (Dir / name).string();
    EXPECT_EQ(WritePngFile(path, b), "");
    return path;
  }

  fs::path Dir;
  THeadlessLoop Loop;
  TRandom Random;
  TVorelscreen Vs{Loop, Random};
};

struct TFitCase {
  int PW, PH;
  bool Enlarge;
  int W, H;
};

TEST_F(TLoadingTest, FitToA1024x768Control) {
  const TFitCase cases[] = {
      {2000, 1500, false, 1024, 768},  // both ratios 1.953125: the second branch
      {1200, 1000, false, 921, 768},  {300, 200, false, 300, 200},   {300, 200, true, 1024, 682},
      {1024, 768, true, 1024, 768},   {1024, 700, false, 1024, 700}, {1025, 10, false, 1024, 9},
  };
  Control(1024, 768);
  for (const TFitCase& c : cases) {
    SetPicture(c.PW, c.PH);
    Vs.FitPictureToControl(c.Enlarge);
    EXPECT_EQ(Vs.Picture().Width(), c.W) << c.PW << "x" << c.PH;
    EXPECT_EQ(Vs.Picture().Height(), c.H) << c.PW << "x" << c.PH;
  }
}

TEST_F(TLoadingTest, FitDropsOrRepeatsPixels) {
  Control(4, 4);
  SetPicture(8, 2);
  Vs.FitPictureToControl(false);
  ASSERT_EQ(Vs.Picture().Width(), 4);
  ASSERT_EQ(Vs.Picture().Height(), 1);
  SetPicture(2, 1);
  Vs.FitPictureToControl(true);
  ASSERT_EQ(Vs.Picture().Width(), 4);
  ASSERT_EQ(Vs.Picture().Height(), 2);
  const TBitmap& b = Vs.Picture().Bitmap();
  const TBitmap src = Numbered(2, 1);
  EXPECT_EQ(b.At(0, 0), src.At(0, 0));
  EXPECT_EQ(b.At(1, 1), src.At(0, 0));
  EXPECT_EQ(b.At(3, 1), src.At(1, 0));
}

struct TPadCase {
  const char* Name;
  int PW, PH;
  int PrevW, PrevH;  // 0: no previous picture
  bool PadToClient;
  int OutW, OutH;
  TRect Image;
};

TEST_F(TLoadingTest, PadPicture) {
  const TPadCase cases[] = {
      {"worked example", 640, 480, 800, 600, false, 803, 603, {82, 62, 722, 542}},
      {"larger in both", 900, 700, 800, 600, false, 900, 700, {0, 0, 900, 700}},
      {"same size", 800, 600, 800, 600, false, 800, 600, {0, 0, 800, 600}},
      {"wider, lower", 900, 500, 800, 600, false, 903, 603, {2, 52, 902, 552}},
      {"to the client", 100, 100, 0, 0, true, 323, 243, {112, 72, 212, 172}},
      {"larger than the client", 400, 100, 0, 0, true, 403, 243, {2, 72, 402, 172}},
  };
  Control(320, 240);
  for (const TPadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Vs.SetPadToClient(c.PadToClient);
    Vs.SetPreviousPicture(nullptr);
    if (c.PrevW > 0) SetPrevious(c.PrevW, c.PrevH);
    SetPicture(c.PW, c.PH);
    Vs.PadPicture();
    EXPECT_EQ(Vs.Picture().Width(), c.OutW);
    EXPECT_EQ(Vs.Picture().Height(), c.OutH);
    EXPECT_EQ(Vs.ImageRect(), c.Image);
    // The image is copied unchanged, the margin is the background colour.
    EXPECT_EQ(Crop(Vs.Picture().Bitmap(), c.Image), Numbered(c.PW, c.PH));
    EXPECT_EQ(Vs.Picture().Bitmap().At(0, 0),
              c.Image.Left > 0 ? GreenPixel : Numbered(1, 1).At(0, 0));
    // The next picture is compared with this one before padding.
    ASSERT_NE(Vs.PreviousPicture(), nullptr);
    EXPECT_EQ(Vs.PreviousPicture()->Bitmap(), Numbered(c.PW, c.PH));
  }
}

TEST_F(TLoadingTest, LoadsFitsAndPadsAPng) {
  Control(10, 10);
  Vs.SetShrinkToFit(true);
  const std::string big = WritePng("big.png", Numbered(20, 10));
  const std::string small = WritePng("small.PNG", Numbered(4, 4));
  EXPECT_EQ(Vs.TryLoadPictureFromFile(big), "");
  // First load: fitted to 10 x 5, never padded.
  EXPECT_EQ(Vs.Picture().Width(), 10);
  EXPECT_EQ(Vs.Picture().Height(), 5);
  EXPECT_EQ(Vs.ImageRect(), (TRect{0, 0, 10, 5}));
  EXPECT_TRUE(Vs.Picture().IsBitmap());
  // Second load: padded to the first one plus 3.
  EXPECT_EQ(Vs.TryLoadPictureFromFile(small), "");
  EXPECT_EQ(Vs.Picture().Width(), 13);
  EXPECT_EQ(Vs.Picture().Height(), 8);
  EXPECT_EQ(Vs.ImageRect(), (TRect{5, 3, 9, 7}));
  EXPECT_EQ(Crop(Vs.Picture().Bitmap(), Vs.ImageRect()), Numbered(4, 4));
}

// A load is padded where it is decoded, to the previous picture and
// background of when it was prepared; when either changed before it is
// finished, it is padded anew to what holds then.
TEST_F(TLoadingTest, PaddingFollowsChangesWhileDecoding) {
  Control(10, 10);
  Vs.SetShrinkToFit(true);
  const std::string small = WritePng("small.png", Numbered(4, 4));
  constexpr TColor Other = 0x302010;
  struct TCase {
    const char* Name;
    int PrevBefore;  // side of the previous picture when prepared (0: none)
    int PrevAfter;   // and when finished
    TColor After;    // the background when finished
    int Out;         // the padded picture's side
    TPixel Corner;   // its top-left pixel
  };
  const TCase cases[] = {
      {"unchanged", 8, 8, Green, 11, GreenPixel},
      {"a larger previous picture meanwhile", 4, 8, Green, 11, GreenPixel},
      {"none before, one meanwhile", 0, 6, Green, 9, GreenPixel},
      {"another background meanwhile", 8, 8, Other, 11, ColorToPixel(Other)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Vs.SetColor(Green);
    Vs.SetPreviousPicture(nullptr);
    if (c.PrevBefore > 0) SetPrevious(c.PrevBefore, c.PrevBefore);
    TPictureLoad load = Vs.PreparePictureLoad(small);
    load.Run();
    if (c.PrevAfter != c.PrevBefore) SetPrevious(c.PrevAfter, c.PrevAfter);
    Vs.SetColor(c.After);
    ASSERT_EQ(Vs.FinishPictureLoad(load), "");
    EXPECT_EQ(Vs.Picture().Width(), c.Out);
    EXPECT_EQ(Vs.Picture().Height(), c.Out);
    EXPECT_EQ(Vs.Picture().Bitmap().At(0, 0), c.Corner);
    EXPECT_EQ(Crop(Vs.Picture().Bitmap(), Vs.ImageRect()), Numbered(4, 4));
    ASSERT_NE(Vs.PreviousPicture(), nullptr);
    EXPECT_EQ(Vs.PreviousPicture()->Bitmap(), Numbered(4, 4));
  }
}

// A 2 x 2 icon, 24 bits per pixel, whose AND mask makes the top-left pixel
// transparent.
std::vector<uint8_t> TwoByTwoIcon() {
  std::vector<uint8_t> b;
  auto u16 = [&](unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  };
  auto u32 = [&](unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const unsigned imageSize = 40 + 2 * 8 + 2 * 4;
  u16(0), u16(1), u16(1);  // icon directory, one entry
  b.push_back(2), b.push_back(2), b.push_back(0), b.push_back(0);
  u16(1), u16(24), u32(imageSize), u32(6 + 16);      // planes, depth, size, offset
  u32(40), u32(2), u32(4), u16(1), u16(24), u32(0);  // header: height doubled
  u32(0), u32(0), u32(0), u32(0), u32(0);
  // Colour rows bottom-up, BGR, each padded to 8 bytes.
  for (uint8_t v : std::initializer_list<uint8_t>{0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0})
    b.push_back(v);  // y = 1
  for (uint8_t v : std::initializer_list<uint8_t>{0x90, 0x80, 0x70, 0xC0, 0xB0, 0xA0, 0, 0})
    b.push_back(v);  // y = 0
  // AND mask rows bottom-up, padded to 4 bytes: only (0, 0) is transparent.
  for (uint8_t v : std::initializer_list<uint8_t>{0x00, 0, 0, 0, 0x80, 0, 0, 0}) b.push_back(v);
  return b;
}

TEST_F(TLoadingTest, IconBecomesABitmapWithItsTransparentPartsInColor) {
  const std::string path = (Dir / "icon.ico").string();
  const std::vector<uint8_t> bytes = TwoByTwoIcon();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  Control(10, 10);
  ASSERT_EQ(Vs.TryLoadPictureFromFile(path), "");
  EXPECT_TRUE(Vs.Picture().IsBitmap());
  TBitmap expected(2, 2);
  expected.At(0, 0) = GreenPixel;
  expected.At(1, 0) = 0xA0B0C0;
  expected.At(0, 1) = 0x102030;
  expected.At(1, 1) = 0x405060;
  EXPECT_EQ(Vs.Picture().Bitmap(), expected);
}

// JPEG (.jpg, .jpeg, .jpe, .jfif) and GIF by extension in any case; a shrunk
// JPEG comes out at the size fitted from its full dimensions.
TEST_F(TLoadingTest, JpegAndGifFiles) {
  const fs::path corpus = SourcePath("fuzz/corpus");
  struct TCase {
    fs::path From;
    const char* As;
    int ControlW, ControlH;
    int W, H;
  } cases[] = {
      {corpus / "jpeg" / "baseline420.jpg", "a.JpEg", 100, 100, 16, 12},
      {corpus / "jpeg" / "baseline420.jpg", "b.jpg", 8, 8, 8, 6},
      {corpus / "jpeg" / "progressive444.jpg", "c.JPG", 5, 12, 5, 3},
      {corpus / "jpeg" / "baseline420.jpg", "f.jpe", 100, 100, 16, 12},
      {corpus / "jpeg" / "baseline420.jpg", "g.JFIF", 100, 100, 16, 12},
      {corpus / "gif" / "still.gif", "d.Gif", 100, 100, 16, 12},
      {corpus / "gif" / "animated.gif", "e.gif", 100, 100, 16, 12},
  };
  Vs.SetShrinkToFit(true);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.As);
    fs::copy_file(c.From, Dir / c.As);
    Control(c.ControlW, c.ControlH);
    Vs.SetPreviousPicture(nullptr);
    EXPECT_EQ(Vs.TryLoadPictureFromFile((Dir / c.As).string()), "");
    EXPECT_EQ(Vs.Picture().Width(), c.W);
    EXPECT_EQ(Vs.Picture().Height(), c.H);
    EXPECT_EQ(Vs.ImageRect(), (TRect{0, 0, c.W, c.H}));
  }
}

// Photos stored turned show upright: the EXIF orientation of JPEG, PNG,
// WebP and HEIC files, at full size and fitted (the fitted size, and with it
// ImageRect, follow the turned picture), plain and smooth.
TEST_F(TLoadingTest, PhotosShowUpright) {
  const fs::path fixtures = SourcePath("tests/platform/fixtures");
  const char* files[] = {"orient1.jpg",  "orient2.jpg",  "orient3.jpg",           "orient4.jpg",
                         "orient5.jpg",  "orient6.jpg",  "orient7.jpg",           "orient8.jpg",
                         "orient6.png",  "orient6.webp", "orient8-lossless.webp", "orient6.heic",
                         "upright.heic", "upright.png"};
  const struct {
    int Control;  // square
    bool Smooth;
    int W, H;
  } fits[] = {{100, false, 32, 24}, {16, false, 16, 12}, {16, true, 16, 12}, {8, true, 8, 6}};
  auto near = [](TPixel a, TPixel b) {
    for (int shift = 0; shift <= 16; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
          24)
        return false;
    return true;
  };
  Vs.SetShrinkToFit(true);
  for (const char* file : files) {
    for (const auto& f : fits) {
      SCOPED_TRACE(testing::Message()
                   << file << " into " << f.Control << (f.Smooth ? " smooth" : ""));
      Control(f.Control, f.Control);
      Vs.SetSmoothStretch(f.Smooth);
      Vs.SetPreviousPicture(nullptr);
      const std::string error = Vs.TryLoadPictureFromFile((fixtures / file).string());
      // WebP and HEIF need the system's codecs on Windows, which wine lacks.
      const std::string extension = fs::path(file).extension().string();
      if (RunsUnderWine() && (extension == ".webp" || extension == ".heic") &&
          error == "no codec for this format is installed") {
        continue;
      }
      ASSERT_EQ(error, "");
      const TBitmap& b = Vs.Picture().Bitmap();
      ASSERT_EQ(b.Width(), f.W);
      ASSERT_EQ(b.Height(), f.H);
      EXPECT_EQ(Vs.ImageRect(), (TRect{0, 0, f.W, f.H}));
      // The middle of each quarter: red, green / blue, white.
      const int qx = f.W / 4, qy = f.H / 4;
      EXPECT_TRUE(near(b.At(qx, qy), 0xFF0000)) << std::hex << b.At(qx, qy);
      EXPECT_TRUE(near(b.At(3 * qx, qy), 0x00FF00)) << std::hex << b.At(3 * qx, qy);
      EXPECT_TRUE(near(b.At(qx, 3 * qy), 0x0000FF)) << std::hex << b.At(qx, 3 * qy);
      EXPECT_TRUE(near(b.At(3 * qx, 3 * qy), 0xFFFFFF)) << std::hex << b.At(3 * qx, 3 * qy);
    }
  }
}

// A 1.4 KB WebP of 6000 x 6000 pixels (144 MB as a bitmap) fitted into a
// small control takes only the fitted size: loaded in a child process whose
// address space may grow by 64 MB, plain and smooth.
TEST_F(TLoadingTest, HugeWebpDecodesAtItsFittedSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve address space of their own";
#elif defined(_WIN32)
  GTEST_SKIP() << "the memory limit needs a forked child with an address-space limit";
#else
  const fs::path file = SourcePath("tests/platform/fixtures/flat6000.webp");
  Control(120, 90);
  Vs.SetShrinkToFit(true);
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "plain");
    Vs.SetSmoothStretch(smooth);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      long pages = 0;
      if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
      }
      const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{64} << 20);
      const rlimit r{limit, limit};
      setrlimit(RLIMIT_AS, &r);
      const bool ok = Vs.TryLoadPictureFromFile(file.string()).empty() &&
                      Vs.Picture().Width() == 90 && Vs.Picture().Height() == 90 &&
                      Vs.Picture().Bitmap().At(45, 45) == 0x2060C0;
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
#endif
}

TEST_F(TLoadingTest, TransparentPartsTakeTheBackgroundColour) {
  TPicture rgba;
  rgba.Bitmap = TBitmap(2, 1, 0x123456);
  rgba.Alpha = {0, 255};
  TPictureObject picture;
  picture.SetTransparent(rgba);
  ASSERT_EQ(picture.Kind(), gkTransparent);
  TBitmap onGreen(2, 1, GreenPixel);
  picture.Draw(onGreen, {0, 0});
  EXPECT_EQ(onGreen.At(0, 0), GreenPixel);
  EXPECT_EQ(onGreen.At(1, 0), 0x123456u);
}

// Failed loads: the error names the cause; the extension, in any case,
// chooses the decoder; nothing but what the failed step reached changes.
TEST_F(TLoadingTest, FailedLoads) {
  Control(50, 50);
  const std::string good = WritePng("good.png", Numbered(6, 4));
  ASSERT_EQ(Vs.TryLoadPictureFromFile(good), "");
  const TBitmap shown = Vs.Picture().Bitmap();
  const TRect image = Vs.ImageRect();
  const TBitmap previous = Vs.PreviousPicture()->Bitmap();

  // PNG bytes under other names.
  const TBitmap pixels = Numbered(3, 3);
  struct TCase {
    std::string Name;
    std::string Error;  // empty: any error but the unknown-extension one
  } cases[] = {
      {"a.jpx", "Unknown picture file extension (.jpx)"},
      {"a.wmz", "Unknown picture file extension (.wmz)"},
      {"noextension", "Unknown picture file extension (.)"},
      {"a.JpEg", ""},
      {"a.gif", ""},
      {"a.bmp", ""},
      {"missing.png", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path =
        c.Name == "missing.png" ? (Dir / c.Name).string() : WritePng(c.Name, pixels);
    const std::string error = Vs.TryLoadPictureFromFile(path);
    if (c.Error.empty()) {
      EXPECT_NE(error, "");
      EXPECT_EQ(error.find("Unknown picture file extension"), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, c.Error);
    }
    EXPECT_EQ(Vs.Picture().Bitmap(), shown);
    EXPECT_EQ(Vs.ImageRect(), image);
    EXPECT_EQ(Vs.PreviousPicture()->Bitmap(), previous);
  }
  // The swallowing form changes nothing either.
  Vs.LoadPictureFromFile((Dir / "a.jpx").string());
  EXPECT_EQ(Vs.Picture().Bitmap(), shown);
}

// A load changes Picture once: at the end when it succeeds; when it fails,
// only a JPEG or GIF load that found another kind of graphic, which it
// replaces by an empty bitmap.
TEST_F(TLoadingTest, OneChangePerLoad) {
  Control(8, 8);
  Vs.SetShrinkToFit(true);
  Vs.SetEnlargeToFit(true);
  int changes = 0;
  Vs.OnChange = [&](TCustomVorelscreen&) { ++changes; };
  const std::string png = WritePng("a.png", Numbered(20, 10));
  const std::string fakeJpeg = WritePng("b.jpg", Numbered(2, 2));
  const std::string fakeBmp = WritePng("c.bmp", Numbered(2, 2));
  const std::string icon = (Dir / "d.ico").string();
  const std::vector<uint8_t> bytes = TwoByTwoIcon();
  std::FILE* f = std::fopen(icon.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  TPicture transparent{TBitmap(2, 2), {0, 255, 255, 255}};
  const struct {
    const char* Name;
    bool TransparentBefore;
    std::string File;
    int Changes;
  } cases[] = {
      {"PNG, fitted and padded", false, png, 1},
      {"icon", true, icon, 1},
      {"bad JPEG on a bitmap", false, fakeJpeg, 0},
      {"bad JPEG on an icon", true, fakeJpeg, 1},
      {"bad BMP on an icon", true, fakeBmp, 0},
      {"unknown extension", true, (Dir / "e.jpx").string(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPictureObject before;
    if (c.TransparentBefore)
      before.SetTransparent(transparent);
    else
      before.SetBitmap(Numbered(3, 3));
    Vs.SetPicture(&before);
    changes = 0;
    (void)Vs.TryLoadPictureFromFile(c.File);
    EXPECT_EQ(changes, c.Changes);
  }
}

TEST_F(TLoadingTest, FailedJpegLoadLeavesAnEmptyBitmapWhenThereWasNoBitmap) {
  const std::string path = WritePng("a.jpg", Numbered(3, 3));
  EXPECT_NE(Vs.TryLoadPictureFromFile(path), "");
  EXPECT_TRUE(Vs.Picture().IsBitmap());
  EXPECT_TRUE(Vs.Picture().Bitmap().IsEmpty());
  EXPECT_EQ(Vs.PreviousPicture(), nullptr);
}

// The settings dialog's pictures: a list entry's thumbnail (a folder gives
// its first picture by name) and the transition preview's pair (the first
// two that load, one that loads given twice).
TEST_F(TLoadingTest, DialogThumbnailAndPreviewPair) {
  constexpr TPixel Red = 0xFF0000, Blue = 0x0000FF;
  fs::create_directories(Dir / "pics");
  fs::create_directories(Dir / "empty");
  const std::string blue = WritePng("pics/b.png", TBitmap(40, 20, Blue));
  const std::string red = WritePng("pics/a.png", TBitmap(40, 20, Red));
  const std::string missing = (Dir / "gone.png").string();

  struct TThumbCase {
    std::string Entry;
    int Width, Height;  // 0: nothing to show
    TPixel Middle;
  };
  const TThumbCase thumbs[] = {
      {(Dir / "pics").string() + "/", 20, 10, Red},  // shrunk into 20x20
      {blue, 20, 10, Blue},
      {(Dir / "empty").string() + "/", 0, 0, 0},
      {missing, 0, 0, 0},
  };
  for (const TThumbCase& c : thumbs) {
    SCOPED_TRACE(c.Entry);
    const TBitmap t = LoadEntryThumbnail(c.Entry, false, {20, 20}, false, GreenPixel);
    EXPECT_EQ(t.Width(), c.Width);
    EXPECT_EQ(t.Height(), c.Height);
    if (!t.IsEmpty()) {
      EXPECT_EQ(t.At(c.Width / 2, c.Height / 2), c.Middle);
    }
  }

  struct TPairCase {
    std::vector<std::string> Files;
    TPixel First, Second;  // 0: empty
  };
  const TPairCase pairs[] = {
      {{missing, blue, red}, Blue, Red},
      {{red, missing}, Red, Red},
      {{missing}, 0, 0},
      {{}, 0, 0},
  };
  for (const TPairCase& c : pairs) {
    SCOPED_TRACE(c.Files.size());
    const auto [first, second] = LoadPicturePair(c.Files, {80, 80}, false, GreenPixel);
    for (const auto& [picture, colour] : {std::pair{&first, c.First}, {&second, c.Second}}) {
      if (colour == 0) {
        EXPECT_TRUE(picture->IsEmpty());
      } else {
        ASSERT_EQ(picture->Width(), 40);
        EXPECT_EQ(picture->At(20, 10), colour);
      }
    }
  }
}

}  // namespace
