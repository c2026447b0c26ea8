// The EXIF orientation of JPEG, PNG and WebP files (HEIF: HeifDecoder.cpp):
// libexif parses the block that the portable walker finds.
#include <libexif/exif-data.h>

#include <cstring>
#include <memory>

#include "platform/PictureDecoder.h"
#include "platform/portable/DecoderSupport.h"
#include "platform/portable/ExifBlock.h"

int ExifBlockOrientation(std::vector<uint8_t> exif) {
  // Every failure returns 1, the upright orientation; eight bytes are the smallest TIFF header.
  if (exif.size() < 8) return 1;
  // FindExifBlock strips the six-byte JPEG header, so it is put back and libexif always gets the
  // block in the APP1 form.
  if (std::memcmp(exif.data(), "Exif\0\0", 6) != 0)
    exif.insert(exif.begin(), {'E', 'x', 'i', 'f', 0, 0});
  const std::unique_ptr<ExifData, void (*)(ExifData*)> data(
      exif_data_new_from_data(exif.data(), static_cast<unsigned>(exif.size())), exif_data_unref);
  if (!data) return 1;
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data)
    return 1;
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  // Only 1..8 are defined orientations.
  return value >= 1 && value <= 8 ? value : 1;
}

int ReadExifOrientation(const TPictureSource& source) {
  std::vector<uint8_t> head;
  const auto start = SourceBytes(source, head, 12);
  // A box named "ftyp" at offset 4 marks the HEIF family, whose EXIF is read by HeifOrientation
  // instead of the container walker.
  if (start.Ok() && start.Value().size() >= 8 &&
      std::memcmp(start.Value().data() + 4, "ftyp", 4) == 0)
    return HeifOrientation(source);
  return ExifBlockOrientation(FindExifBlock(source));
}
