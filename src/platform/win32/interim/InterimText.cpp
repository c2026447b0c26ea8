// INTERIM: no text in the Windows build until its renderer arrives (the
// caption stays away); the build leaves this file out once a Win32 source
// defines CreateTextRenderer.
#include "platform/TextRenderer.h"

namespace {

// Measures nothing and draws nothing: captions stay away until the GDI text
// renderer comes.
class TNoText final : public TTextRenderer {
 public:
  TTextExtent Measure(const TFontSpec&, std::string_view) override { return {}; }
  TRect Draw(TBitmap&, const TRect&, int, int, const TFontSpec&, std::string_view) override {
    return {};
  }
};

}  // namespace

std::unique_ptr<TTextRenderer> CreateTextRenderer() {
  return std::make_unique<TNoText>();
}
