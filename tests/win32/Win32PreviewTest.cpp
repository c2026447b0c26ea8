// The preview form with a real show inside a host window of this process
// (wine shows a child window's drawing only within one process).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/DibBuilder.h"
#include "platform/win32/Win32FormHost.h"
#include "platform/win32/Win32Loop.h"
#include "shell/Settings.h"
#include "show/PreviewForm.h"
#include "win32/HostWindow.h"

namespace {

namespace fs = std::filesystem;

// A 24-bit BMP of one colour (stored blue, green, red).
void WriteBmp(const fs::path& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  TDibSpec layout;
  layout.Width = w;
  layout.Height = h;
  layout.BitCount = 24;
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < w; ++x) row.insert(row.end(), {b, g, r});
    layout.Rows.push_back(row);
  }
  const std::vector<uint8_t> bytes = MakeBmp(layout);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

COLORREF ScreenPixel(HWND window, int x, int y) {
  const HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

TEST(Win32Preview, ThePreviewShowsThePictureInsideItsHost) {
  const fs::path picture = fs::temp_directory_path() / "vorelsaver-preview-test.bmp";
  WriteBmp(picture, 64, 48, 0xE0, 0x20, 0x20);
  TSaverSetting Settings;
  Settings.PictureList = {picture.string()};
  Settings.ImageInterval = 1;
  Settings.EffectSpeed = 1;

  TWin32Loop loop;
  TWin32FormHost host(loop);
  THostWindow parent(152, 112);
  {
    TPreviewForm form(host, Settings, parent.AreaHandle(), loop);
    form.Show();
    const HWND child = reinterpret_cast<HWND>(static_cast<uintptr_t>(form.Window().Handle()));
    EXPECT_EQ(GetParent(child), parent.Area());
    EXPECT_EQ(form.Window().ClientWidth(), 162);
    EXPECT_EQ(form.Window().ClientHeight(), 122);
    // The middle of the host's area turns to the picture's colour.
    const uint64_t end = loop.TickCount() + 5000;
    while (ScreenPixel(child, 76, 56) != RGB(0xE0, 0x20, 0x20) && loop.TickCount() < end)
      loop.ProcessMessages(50);
    EXPECT_EQ(ScreenPixel(child, 76, 56), RGB(0xE0, 0x20, 0x20));
    EXPECT_EQ(ScreenPixel(parent.Area(), 76, 56), RGB(0xE0, 0x20, 0x20));
  }
  fs::remove(picture);
}

}  // namespace
