// Styles 1..57: each frame sets where the new picture goes (Dest) and which
// part of it is taken (Src). The styles are data: every coordinate is one of a
// few terms over one axis, so each vertical twin reuses its horizontal
// sibling's terms on the other axis.
#include <utility>

#include "effects/StyleTable.h"

namespace {

// Terms of one axis. Read F as W (or H), G as GrowW, h as HalfW, g as HalfGrowW
// and E as the roll styles' fold extent; "d2" is a division by 2 truncating
// toward zero.
enum TTerm : uint8_t {
  tZero,
  tF,        // F
  tG,        // G
  tFmG,      // F - G
  t2FmG,     // 2F - G
  tGmF,      // G - F
  tFmGd2,    // (F - G) div 2
  tFpGd2,    // (F + G) div 2
  tGmFd2,    // (G - F) div 2
  tFmGd2pF,  // (F - G) div 2 + F
  tg,        // g
  tgp1,      // g + 1
  tFmg,      // F - g
  tFmgm1,    // F - g - 1
  th,        // h
  thp1,      // h + 1
  thm1,      // h - 1
  tGpF20,    // G + F div 20
  tFmGmF20,  // F - G - F div 20
  tGpE,      // G + E
  tGp2E,     // G + 2E
  tFmGmE,    // F - G - E
  tFmGm2E,   // F - G - 2E
};

struct TAxis {
  int F, G, h, g, E;
};

int Eval(TTerm t, const TAxis& a) {
  switch (t) {
    case tZero:
      return 0;
    case tF:
      return a.F;
    case tG:
      return a.G;
    case tFmG:
      return a.F - a.G;
    case t2FmG:
      return 2 * a.F - a.G;
    case tGmF:
      return a.G - a.F;
    case tFmGd2:
      return (a.F - a.G) / 2;
    case tFpGd2:
      return (a.F + a.G) / 2;
    case tGmFd2:
      return (a.G - a.F) / 2;
    case tFmGd2pF:
      return (a.F - a.G) / 2 + a.F;
    case tg:
      return a.g;
    case tgp1:
      return a.g + 1;
    case tFmg:
      return a.F - a.g;
    case tFmgm1:
      return a.F - a.g - 1;
    case th:
      return a.h;
    case thp1:
      return a.h + 1;
    case thm1:
      return a.h - 1;
    case tGpF20:
      return a.G + a.F / 20;
    case tFmGmF20:
      return a.F - a.G - a.F / 20;
    case tGpE:
      return a.G + a.E;
    case tGp2E:
      return a.G + 2 * a.E;
    case tFmGmE:
      return a.F - a.G - a.E;
    case tFmGm2E:
      return a.F - a.G - 2 * a.E;
  }
  return 0;
}

// Width of the mirrored strip ahead of a roll front: half the revealed part
// near the start, half the rest near the end, a tenth of the frame between.
int FoldExtent(int full, int grow, int halfGrow) {
  if (grow < full / 5) return halfGrow;
  if (full - grow < full / 5) return (full - grow) / 2;
  return full / 10;
}

struct TRectTerms {
  TTerm L, T, R, B;
};

struct TPieceTerms {
  TRectTerms Dest;
  TRectTerms Src;
  bool MirrorX = false;
  bool MirrorY = false;
};

struct TRectStyle {
  int Count = 0;
  TPieceTerms Pieces[4];
};

constexpr TRectTerms Full = {tZero, tZero, tF, tF};

// The whole picture squeezed or stretched into `dest`.
constexpr TRectStyle Whole(TRectTerms dest) {
  return {1, {{dest, Full}}};
}
// One piece: `src` stretched into `dest`.
constexpr TPieceTerms Piece(TRectTerms dest, TRectTerms src) {
  return {dest, src};
}
// One piece revealed in place.
constexpr TPieceTerms Same(TRectTerms r) {
  return {r, r};
}
constexpr TRectStyle One(TPieceTerms p) {
  return {1, {p}};
}
constexpr TRectStyle Two(TPieceTerms a, TPieceTerms b) {
  return {2, {a, b}};
}
constexpr TRectStyle Four(TPieceTerms a, TPieceTerms b, TPieceTerms c, TPieceTerms d) {
  return {4, {a, b, c, d}};
}
constexpr TPieceTerms Mirrored(TPieceTerms p, bool x, bool y) {
  p.MirrorX = x;
  p.MirrorY = y;
  return p;
}

// The vertical twin: the same rectangles with the axes exchanged.
constexpr TRectTerms Transposed(TRectTerms r) {
  return {r.T, r.L, r.B, r.R};
}
constexpr TRectStyle Transposed(TRectStyle s) {
  for (int i = 0; i < s.Count; ++i) {
    TPieceTerms& p = s.Pieces[i];
    p = {Transposed(p.Dest), Transposed(p.Src), p.MirrorY, p.MirrorX};
  }
  return s;
}

constexpr int FirstTwin = 18;  // 18..34 are the vertical twins of 1..17
constexpr int LastTwin = 34;

constexpr std::array<TRectStyle, 58> MakeRectangleStyles() {
  std::array<TRectStyle, 58> s{};
  s[1] = Whole({tFmG, tZero, tF, tF});
  s[2] = Whole({tZero, tZero, tG, tF});
  s[3] = Whole({tFmG, tZero, t2FmG, tF});
  s[4] = Whole({tGmF, tZero, tG, tF});
  s[5] = One(Same({tZero, tZero, tG, tF}));
  s[6] = One(Same({tFmG, tZero, tF, tF}));
  s[7] = One(Piece({tZero, tZero, t2FmG, tF}, {tZero, tZero, tG, tF}));
  s[8] = One(Piece({tGmF, tZero, tF, tF}, {tFmG, tZero, tF, tF}));
  s[9] = One(Piece({tGmF, tZero, t2FmG, tF}, {tFmGd2, tZero, tFpGd2, tF}));
  s[10] = Whole({tFmGd2, tZero, tFpGd2, tF});
  s[11] = One(Same({tFmGd2, tZero, tFpGd2, tF}));
  s[12] = Two(Same({tZero, tZero, tgp1, tF}), Same({tFmgm1, tZero, tF, tF}));
  s[13] = Two(Piece({tZero, tZero, tgp1, tF}, {tZero, tZero, thp1, tF}),
              Piece({tFmgm1, tZero, tF, tF}, {th, tZero, tF, tF}));
  s[14] = Two(Mirrored(Piece({tG, tZero, tGpE, tF}, {tGpE, tZero, tGp2E, tF}), true, false),
              Same({tZero, tZero, tG, tF}));
  s[15] = Two(Mirrored(Piece({tFmGmE, tZero, tFmG, tF}, {tFmGm2E, tZero, tFmGmE, tF}), true, false),
              Same({tFmG, tZero, tF, tF}));
  s[16] = Two(Same({tZero, tZero, tG, tF}), Piece({tG, tZero, tF, tF}, {tG, tZero, tGpF20, tF}));
  s[17] = Two(Same({tFmG, tZero, tF, tF}),
              Piece({tZero, tZero, tFmG, tF}, {tFmGmF20, tZero, tFmG, tF}));
  for (int i = FirstTwin; i <= LastTwin; ++i) s[i] = Transposed(s[i - FirstTwin + 1]);
  s[35] = Whole({tFmG, tFmG, tF, tF});
  s[36] = Whole({tFmG, tZero, tF, tG});
  s[37] = Whole({tZero, tZero, tG, tG});
  s[38] = Whole({tZero, tFmG, tG, tF});
  s[39] = Whole({tFmG, tFmG, t2FmG, t2FmG});
  s[40] = Whole({tFmG, tGmF, t2FmG, tG});
  s[41] = Whole({tGmF, tGmF, tG, tG});
  s[42] = Whole({tGmF, tFmG, tG, t2FmG});
  s[43] = One(Same({tZero, tZero, tG, tG}));
  s[44] = One(Same({tZero, tFmG, tG, tF}));
  s[45] = One(Same({tFmG, tFmG, tF, tF}));
  s[46] = One(Same({tFmG, tZero, tF, tG}));
  s[47] = One(Piece({tZero, tZero, t2FmG, t2FmG}, {tZero, tZero, tG, tG}));
  s[48] = One(Piece({tZero, tGmF, t2FmG, tF}, {tZero, tFmG, tG, tF}));
  s[49] = One(Piece({tGmF, tGmF, tF, tF}, {tFmG, tFmG, tF, tF}));
  s[50] = One(Piece({tGmF, tZero, tF, t2FmG}, {tFmG, tZero, tF, tG}));
  s[51] = One(Piece({tGmF, tGmF, t2FmG, t2FmG}, {tFmGd2, tFmGd2, tFpGd2, tFpGd2}));
  s[52] = Whole({tFmGd2, tFmGd2, tFpGd2, tFpGd2});
  s[53] = One(Same({tFmGd2, tFmGd2, tFpGd2, tFpGd2}));
  s[54] = Four(Same({tZero, tZero, tF, tg}), Same({tZero, tFmg, tF, tF}),
               Same({tZero, tZero, tg, tF}), Same({tFmg, tZero, tF, tF}));
  s[55] = Four(Same({tZero, tZero, tgp1, tgp1}), Same({tZero, tFmgm1, tgp1, tF}),
               Same({tFmgm1, tFmgm1, tF, tF}), Same({tFmgm1, tZero, tF, tgp1}));
  s[56] = Four(Piece({tZero, tZero, tgp1, tgp1}, {tZero, tZero, thp1, thp1}),
               Piece({tZero, tFmg, tgp1, tF}, {tZero, thp1, thp1, tF}),
               Piece({tFmg, tFmg, tF, tF}, {thp1, thp1, tF, tF}),
               Piece({tFmg, tZero, tF, tgp1}, {thp1, tZero, tF, thp1}));
  s[57] = Four(Piece({tGmFd2, tZero, tgp1, thp1}, {tZero, tZero, thp1, thp1}),
               Piece({thm1, tGmFd2, tF, tgp1}, {thm1, tZero, tF, thp1}),
               Piece({tFmg, thm1, tFmGd2pF, tF}, {thp1, thm1, tF, tF}),
               Piece({tZero, tFmg, thp1, tFmGd2pF}, {tZero, thp1, thp1, tF}));
  return s;
}

constexpr std::array<TRectStyle, 58> RectangleStyles = MakeRectangleStyles();

TRect Eval(const TRectTerms& r, const TAxis& x, const TAxis& y) {
  return {Eval(r.L, x), Eval(r.T, y), Eval(r.R, x), Eval(r.B, y)};
}

// Draws every piece but the last and leaves the last one in Dest/Src.
template <int Style>
void RectangleRule(TFrameContext& c) {
  const TRectStyle& s = RectangleStyles[Style];
  const TAxis x = {c.W, c.GrowW, c.HalfW, c.HalfGrowW, FoldExtent(c.W, c.GrowW, c.HalfGrowW)};
  const TAxis y = {c.H, c.GrowH, c.HalfH, c.HalfGrowH, FoldExtent(c.H, c.GrowH, c.HalfGrowH)};
  for (int i = 0; i < s.Count; ++i) {
    const TPieceTerms& p = s.Pieces[i];
    c.Dest = Eval(p.Dest, x, y);
    c.Src = Eval(p.Src, x, y);
    if (i + 1 < s.Count) c.AddPiece(p.MirrorX, p.MirrorY);
  }
}

template <int... Styles>
constexpr std::array<TStyleRule, 58> MakeRules(std::integer_sequence<int, Styles...>) {
  return {RectangleRule<Styles>...};
}

}  // namespace

// Entry 0 (the custom style) has a harmless rule too: the table has none for it.
const std::array<TStyleRule, 58> RectangleStyleRules = [] {
  auto rules = MakeRules(std::make_integer_sequence<int, 58>{});
  rules[0] = nullptr;
  return rules;
}();
