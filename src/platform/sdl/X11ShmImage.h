// A window's pixels in memory shared with the X server (MIT-SHM): a put
// sends no pixels over the connection, and the server copies them while the
// client goes on. Only a server on this machine can share memory with us.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <span>

#include "base/Geometry.h"
#include "raster/Bitmap.h"

class TX11ShmImage {
  struct TKey {
    explicit TKey() = default;
  };

 public:
  // Null unless the server on `display` shares memory with us and the
  // visual of `window` holds our 0x00RRGGBB words as they are (TrueColor or
  // SDL's DirectColor, 24 bits in 32-bit pixels of our byte order, rows without padding).
  static std::unique_ptr<TX11ShmImage> Create(Display* display, ::Window window, int width,
                                              int height);
  TX11ShmImage(TKey, Display* display, ::Window window) : FDisplay(display), FWindow(window) {}
  ~TX11ShmImage();
  TX11ShmImage(const TX11ShmImage&) = delete;
  TX11ShmImage& operator=(const TX11ShmImage&) = delete;

  [[nodiscard]] TPixel* Pixels() const { return reinterpret_cast<TPixel*>(FImage->data); }
  [[nodiscard]] int Width() const { return FImage->width; }
  [[nodiscard]] int Height() const { return FImage->height; }

  // Sends the rectangles (inside the image) to the window and returns
  // without waiting for the server to copy them.
  void Put(std::span<const TRect> rects);
  // Waits until the server has copied all that was put, so the pixels may
  // be written again; at once when nothing is outstanding or the server has
  // already answered a later request (another image's wait, say).
  void WaitPut();

 private:
  // The segment, mapped here while this lives. Marked for removal as soon
  // as the server has attached it (or failed to), so that it goes with the
  // last process that maps it, even one that crashes.
  class TSegment {
   public:
    explicit TSegment(size_t size);
    ~TSegment();
    TSegment(const TSegment&) = delete;
    TSegment& operator=(const TSegment&) = delete;
    [[nodiscard]] int Id() const { return FId; }
    [[nodiscard]] void* Address() const { return FAddress; }
    void MarkRemoved();

   private:
    int FId = -1;
    void* FAddress = nullptr;
  };
  struct TImageDeleter {
    void operator()(XImage* image) const;
  };
  // The server's mapping of the segment.
  class TAttachment {
   public:
    TAttachment(Display* display, XShmSegmentInfo& info) : FDisplay(display), FInfo(info) {}
    ~TAttachment() { XShmDetach(FDisplay, &FInfo); }
    TAttachment(const TAttachment&) = delete;
    TAttachment& operator=(const TAttachment&) = delete;

   private:
    Display* FDisplay;
    XShmSegmentInfo& FInfo;
  };
  class TGc {
   public:
    TGc(Display* display, GC gc) : FDisplay(display), FGc(gc) {}
    ~TGc() { XFreeGC(FDisplay, FGc); }
    TGc(const TGc&) = delete;
    TGc& operator=(const TGc&) = delete;
    [[nodiscard]] GC Get() const { return FGc; }

   private:
    Display* FDisplay;
    GC FGc;
  };

  Display* FDisplay;
  ::Window FWindow;
  XShmSegmentInfo FInfo{};
  std::unique_ptr<XImage, TImageDeleter> FImage;
  std::unique_ptr<TSegment> FSegment;
  std::unique_ptr<TAttachment> FAttachment;
  std::unique_ptr<TGc> FGc;
  bool FPending = false;         // a put the server may not have copied yet
  unsigned long FPutSerial = 0;  // the request number of the last put
};
