/*
 * Creates a window-sized XImage whose pixels live in a System V shared memory segment that the
 * server attaches. It does so only after checking that the server is local, that it has MIT-SHM,
 * and that the window's visual matches the bitmap's pixels. Put clips rectangles, queues
 * XShmPutImage requests and remembers the last request's serial; WaitPut syncs only if the server
 * has not yet answered up to it. Members are destroyed in reverse order: the GC goes first, then
 * the server's attachment, then the local mapping, then the XImage.
 */
#include "platform/sdl/X11ShmImage.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>

#include "platform/sdl/X11Errors.h"

namespace {

// A server on this machine: the display's name has no host part.
bool IsLocal(Display* display) {
  const char* name = XDisplayString(display);
  return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

}  // namespace

TX11ShmImage::TSegment::TSegment(size_t size) {
  // Mode 0600 lets only the owning user read or write the segment.
  FId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (FId < 0) return;
  void* address = shmat(FId, nullptr, 0);
  // shmat reports failure as (void*)-1, not null; the unmapped segment is then removed at once.
  if (address == reinterpret_cast<void*>(-1)) {
    MarkRemoved();
    return;
  }
  FAddress = address;
}

TX11ShmImage::TSegment::~TSegment() {
  if (FAddress != nullptr) shmdt(FAddress);
  MarkRemoved();
}

void TX11ShmImage::TSegment::MarkRemoved() {
  if (FId >= 0) shmctl(FId, IPC_RMID, nullptr);
  FId = -1;
}

void TX11ShmImage::TImageDeleter::operator()(XImage* image) const {
  image->data = nullptr;  // the segment's, not Xlib's to free
  XDestroyImage(image);
}

std::unique_ptr<TX11ShmImage> TX11ShmImage::Create(Display* display, ::Window window, int width,
                                                   int height) {
  if (width <= 0 || height <= 0 || !IsLocal(display) || !XShmQueryExtension(display))
    return nullptr;
  XWindowAttributes attributes{};
  {
    TX11ErrorTrap trap(display);  // a foreign parent may have taken the window with it
    if (!XGetWindowAttributes(display, window, &attributes) || trap.Failed()) return nullptr;
  }
  const Visual* visual = attributes.visual;
  // SDL gives its windows a DirectColor visual where the server has one,
  // with a linear colormap: its pixels show as TrueColor's do.
  if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF)
    return nullptr;
  auto image = std::make_unique<TX11ShmImage>(TKey{}, display, window);
  image->FImage.reset(XShmCreateImage(display, attributes.visual, 24, ZPixmap, nullptr,
                                      &image->FInfo, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height)));
  XImage* x = image->FImage.get();
  const int ourOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  // Rows must be exactly width 32-bit words in our byte order: for width 640, bytes_per_line must
  // be 2560.
  if (x == nullptr || x->bits_per_pixel != 32 || x->byte_order != ourOrder ||
      x->bytes_per_line != width * static_cast<int>(sizeof(TPixel)))
    return nullptr;
  image->FSegment = std::make_unique<TSegment>(static_cast<size_t>(x->bytes_per_line) *
                                               static_cast<size_t>(height));
  if (image->FSegment->Address() == nullptr) return nullptr;
  image->FInfo.shmid = image->FSegment->Id();
  image->FInfo.shmaddr = x->data = static_cast<char*>(image->FSegment->Address());
  image->FInfo.readOnly = True;  // the server only reads it
  bool failed = false;
  {
    TX11ErrorTrap trap(display);
    failed = !XShmAttach(display, &image->FInfo) || trap.Failed();
    // The segment is removed whether the attach worked or not, so from here on it lasts only while
    // mapped here or attached by the server.
    image->FSegment->MarkRemoved();
    if (failed) return nullptr;
    // Created only after a successful attach, so its destructor detaches only what was attached.
    image->FAttachment = std::make_unique<TAttachment>(display, image->FInfo);
    GC gc = XCreateGC(display, window, 0, nullptr);
    if (trap.Failed()) return nullptr;
    image->FGc = std::make_unique<TGc>(display, gc);
  }
  return image;
}

TX11ShmImage::~TX11ShmImage() = default;

void TX11ShmImage::Put(std::span<const TRect> rects) {
  bool sent = false;
  for (const TRect& r : rects) {
    const TRect c = r.Intersected({0, 0, Width(), Height()});
    if (c.IsEmpty()) continue;
    // Source and destination share coordinates. The last False asks for no completion event, so
    // WaitPut relies on request serials instead.
    XShmPutImage(FDisplay, FWindow, FGc->Get(), FImage.get(), c.Left, c.Top, c.Left, c.Top,
                 static_cast<unsigned>(c.Width()), static_cast<unsigned>(c.Height()), False);
    sent = true;
  }
  if (!sent) return;
  FPending = true;
  // NextRequest is the serial the next request will get, so one less is the serial of the last
  // put.
  FPutSerial = NextRequest(FDisplay) - 1;
  XFlush(FDisplay);
}

void TX11ShmImage::WaitPut() {
  if (!FPending) return;
  // Requests are handled in order: an answer to a later one means the put
  // is done.
  if (LastKnownRequestProcessed(FDisplay) < FPutSerial) XSync(FDisplay, False);
  FPending = false;
}
