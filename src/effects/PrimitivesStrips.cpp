/*
 * Builds the strip regions: each builder hands RowsThenColumns a lambda that runs one
 * per-orientation routine for rows and then for columns with the axes exchanged. All rectangles
 * end up in one region. The ragged builder draws from the random generator, so its draw order
 * fixes the pattern.
 */
#include "effects/PrimitivesStrips.h"

#include "base/Random.h"
#include "effects/PrimitivesRects.h"

namespace {

constexpr int StripThickness = 5;
constexpr int StripPitch = 10;

// One orientation of the interlaced strips, in row space: `length` is the
// extent the strips grow along, `across` the extent they are stacked over.
void AddInterlacedStrips(TRectCollector& out, int reach, int length, int across, int snapLen,
                         int kind) {
  if (kind == 0) return;
  const int t = StripThickness;
  // Second phase, e.g. length 100, reach 130: full strips cover y-5..y, and kind 1 grows the
  // in-between strips from 70 to 100 while kind 2 grows them from 0 to 30.
  if (reach > length) {
    for (int y = t; y < across + t; y += StripPitch) {
      out.Add(0, y - t, length, y);
      if (kind == 1 || kind == 4) out.Add(2 * length - reach, y, length, y + t);
      if (kind == 2 || kind == 5) out.Add(0, y, reach - length, y + t);
    }
    return;
  }
  // Example: length 100, snapLen 8, reach 95 gives full-length strips.
  if (reach + snapLen > length) reach = length;
  for (int y = 0; y < across + t; y += StripPitch) {
    if (kind == 1 || kind == 5 || kind == 3) out.Add(length - reach, y, length, y + t);
    if (kind == 2 || kind == 4) out.Add(0, y, reach, y + t);
    // Kind 3 fills the odd strips from the left as well.
    if (kind == 3) out.Add(0, y + t, reach, y + 2 * t);
  }
}

// Two separate draws, in a fixed order so that a seed gives the same pattern.
int Jitter(TRandom& random, int jitter) {
  const int plus = random.Next(jitter);
  return plus - random.Next(jitter);
}

void AddRaggedStrips(TRandom& random, TRectCollector& out, int reach, int length, int across,
                     int kind) {
  if (kind == 0) return;
  const int jitter = reach < length ? length / 7 : 0;
  // Adding across % 5 lets the last strip cover the remainder, e.g. across 23 gives thickness 8,
  // and the strip at y 20 reaches 28.
  const int thick = StripThickness + across % StripThickness;
  const int half = length / 2;
  for (int y = 0; y < across; y += StripThickness) {
    if (kind == 1) {
      out.Add(length - reach + Jitter(random, jitter), y, length, y + thick);
    } else if (kind == 2) {
      out.Add(0, y, reach + Jitter(random, jitter), y + thick);
    } else if (kind == 3) {
      // With length 100, reach 40 and no jitter, the halves span 30..50 and 50..70.
      out.Add((length - reach + Jitter(random, jitter)) / 2, y, half, y + thick);
      out.Add(half, y, (length + reach + Jitter(random, jitter)) / 2, y + thick);
    } else {
      // With reach 40, the two parts span 80..100 and 0..20.
      out.Add(length - (reach + Jitter(random, jitter)) / 2, y, length, y + thick);
      out.Add(0, y, (reach + Jitter(random, jitter)) / 2, y + thick);
    }
  }
}

}  // namespace

TRegion BuildStripRegion(int rowReach, int columnReach, int width, int height, int snapLen,
                         int rowKind, int columnKind) {
  return RowsThenColumns(
      rowReach, columnReach, width, height, rowKind, columnKind,
      [snapLen](TRectCollector& out, int reach, int length, int across, int kind) {
        AddInterlacedStrips(out, reach, length, across, snapLen, kind);
      });
}

TRegion BuildRaggedStripRegion(int rowReach, int columnReach, int width, int height, int rowKind,
                               int columnKind, TRandom& random) {
  return RowsThenColumns(
      rowReach, columnReach, width, height, rowKind, columnKind,
      [&random](TRectCollector& out, int reach, int length, int across, int kind) {
        AddRaggedStrips(random, out, reach, length, across, kind);
      });
}
