/*
 * Turns rows of palette indices into 32-bit pixels, and mixes or widens rows that are pixels
 * already, in portable, SSE2 and AVX2 forms. A caller asks has whether the processor can run a
 * form, then gets its loops from for_isa as a Set of function pointers. The step loops write a
 * page row's own window rows and its optional blended row in one pass. Each form masks indices to
 * four bits and rounds mixes alike, so the forms agree pixel for pixel. The tables are constants,
 * and no state is kept between calls.
 */
#include "platform/window/row_kernels.h"

#include <bit>
#include <cstring>

#include "platform/ega_palette.h"
#include "platform/host/display.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace window::kernels {
namespace {

// The AVX2 widening builds a pixel from the bytes blue, green, red, 0xFF in that order, which
// reads as 0xFFRRGGBB only when the low byte comes first.
static_assert(std::endian::native == std::endian::little, "pixels are stored left first");

// Page pixel pairs as window pixels, by pair_index.
struct Tables {
  alignas(64) std::uint32_t pairs[256][2];  // each page pixel once
  // Each entry is 16 bytes in an aligned array, which the aligned load in four<2> depends on.
  alignas(64) std::uint32_t quads[256][4];  // each page pixel twice
};

constexpr Tables make_tables() {
  Tables t{};
  for (int i = 0; i < 256; i++) {
    // The low four bits are the left pixel, as pair_index packs them: pixels 1, 2 give i = 0x21,
    // so pairs holds colours 1, 2 and quads 1, 1, 2, 2.
    std::uint32_t left = argb(i & 15), right = argb(i >> 4);
    t.pairs[i][0] = left;
    t.pairs[i][1] = right;
    t.quads[i][0] = t.quads[i][1] = left;
    t.quads[i][2] = t.quads[i][3] = right;
  }
  return t;
}

constexpr Tables kTables = make_tables();

// Portable: 64-bit stores, blends a pixel at a time.
template <int kStep>
void portable_step(const RowJob &j) {
  constexpr int kOut = 2 * kStep;  // window pixels per page pixel pair
  for (int x = 0; x < j.width; x += 2) {
    const int i = pair_index(j.row + x);
    const std::uint32_t *v = kStep == 1 ? kTables.pairs[i] : kTables.quads[i];
    std::uint32_t *o = j.own + kStep * x;
    for (int r = 0; r < j.own_count; r++, o += j.pitch) std::memcpy(o, v, kOut * 4);
    // Without a blended row, `above` need not point anywhere, so it must not be read before this
    // test.
    if (!j.blended) continue;
    const int a = pair_index(j.above + x);
    const std::uint32_t *u = kStep == 1 ? kTables.pairs[a] : kTables.quads[a];
    std::uint32_t *b = j.blended + kStep * x;
    // Equal indices mean equal colours, and mixing a colour with itself returns it: (256c + 128)
    // >> 8 is c. The copy just saves the arithmetic.
    if (a == i) {
      std::memcpy(b, v, kOut * 4);
    } else {
      for (int k = 0; k < kOut; k++) b[k] = blend(u[k], v[k], j.weight);
    }
  }
}

// Also finishes the last few pixels for the SSE2 and AVX2 versions, so n may be 0 or any small
// remainder.
void portable_blend_line(const std::uint32_t *a, const std::uint32_t *b, int weight, std::uint32_t *out, int n) {
  for (int x = 0; x < n; x++) out[x] = a[x] == b[x] ? a[x] : blend(a[x], b[x], weight);
}

void portable_widen_line(const std::uint32_t *line, const Chunk *chunks, int count, std::uint32_t *out) {
  for (int c = 0; c < count; c++, out += 8) {
    const Chunk &k = chunks[c];
    for (int i = 0; i < 8; i++) {
      // With base 100, index 3 and weight 64, the pixel is 192/256 of line[103] and 64/256 of
      // line[104]. At weight 0 the pixel after is not read.
      const std::uint32_t *p = line + k.base + k.index[i];
      out[i] = k.weight[i] == 0 ? p[0] : blend(p[0], p[1], k.weight[i]);
    }
  }
}

// Filled by position: the two steps share one type, so swapping them would compile and write rows
// of the wrong width.
constexpr Set kPortable{portable_step<1>, portable_step<2>, portable_blend_line, portable_widen_line};

#if defined(__SSE2__)

// 16 bytes of `b` over `a`, weight/256 of b, in 16-bit lanes.
struct Mix128 {
  // The two weights add up to 256, so a channel's sum is at most 255 * 256 + 128 = 65408 and fits
  // an unsigned 16-bit lane.
  __m128i wa, wb, half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
  explicit Mix128(int weight) : wa(_mm_set1_epi16(static_cast<short>(256 - weight))), wb(_mm_set1_epi16(static_cast<short>(weight))) {}
  __m128i operator()(__m128i a, __m128i b) const {
    __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wa),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb)), half);
    __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wa),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb)), half);
    // The shift must be the logical one, as sums above 32767 have the top bit set. Afterwards each
    // lane is at most 255, so the pack never saturates.
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
  }
};

inline __m128i load(const std::uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline void store(std::uint32_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// Four window pixels: a pair of page pixels doubled, or two pairs once.
// `index` tells equal page pixels apart.
template <int kStep>
inline __m128i four(const std::uint8_t *p, unsigned *index) {
  if constexpr (kStep == 2) {
    *index = static_cast<unsigned>(pair_index(p));
    return _mm_load_si128(reinterpret_cast<const __m128i *>(kTables.quads[*index]));
  } else {
    // Both pair indices go into one number, so a single comparison covers all four page pixels.
    int i = pair_index(p), k = pair_index(p + 2);
    *index = static_cast<unsigned>(i | k << 8);
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(kTables.pairs[i])),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kTables.pairs[k])));
  }
}

template <int kStep>
void sse2_step(const RowJob &j) {
  constexpr int kIn = 4 / kStep;  // page pixels per 16 bytes
  const Mix128 mix(j.weight);
  // There is no loop for a remainder: a width that is not a multiple of kIn would be written past
  // its end.
  for (int x = 0; x < j.width; x += kIn) {
    unsigned i = 0, a = 0;
    const __m128i v = four<kStep>(j.row + x, &i);
    std::uint32_t *o = j.own + kStep * x;
    for (int r = 0; r < j.own_count; r++, o += j.pitch) store(o, v);
    if (!j.blended) continue;
    const __m128i u = four<kStep>(j.above + x, &a);
    store(j.blended + kStep * x, a == i ? v : mix(u, v));
  }
}

void sse2_blend_line(const std::uint32_t *a, const std::uint32_t *b, int weight, std::uint32_t *out, int n) {
  const Mix128 mix(weight);
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    __m128i u = load(a + x), v = load(b + x);
    bool same = _mm_movemask_epi8(_mm_cmpeq_epi32(u, v)) == 0xFFFF;
    store(out + x, same ? u : mix(u, v));
  }
  // With n = 10 the vectors cover 8 pixels and this call does the last 2.
  portable_blend_line(a + x, b + x, weight, out + x, n - x);
}

// SSE2 shuffles take their pattern as a constant, not from data such as Chunk::index; widening
// uses the portable loop here.
constexpr Set kSse2{sse2_step<1>, sse2_step<2>, sse2_blend_line, portable_widen_line};

#endif

#if defined(__x86_64__) && defined(__GNUC__)
// for_isa and has test this as well, so a build without these loops answers Isa::avx2 with the
// portable set and with false.
#define EGASCENE_HAVE_AVX2 1

// Built for AVX2 and used only where the processor has it: 32 page pixels at
// a time, their colours looked up a channel at a time by byte shuffles.
#define EGASCENE_AVX2 __attribute__((target("avx2")))

// The palette split by channel: 16 entries of one byte fill exactly one byte-shuffle table.
struct Channels {
  alignas(16) std::uint8_t b[16], g[16], r[16];
};
constexpr Channels make_channels() {
  Channels c{};
  for (int i = 0; i < 16; i++) {
    c.r[i] = ega::kPalette[i][0];
    c.g[i] = ega::kPalette[i][1];
    c.b[i] = ega::kPalette[i][2];
  }
  return c;
}
constexpr Channels kChannels = make_channels();

struct Widener {
  __m256i b, g, r, low = _mm256_set1_epi8(15), opaque = _mm256_set1_epi8(-1);
  __m256i first_half = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), second_half = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  // The byte shuffle looks up within each 128-bit half separately, so both halves need their own
  // copy of the table.
  EGASCENE_AVX2 Widener()
      : b(_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(kChannels.b)))),
        g(_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(kChannels.g)))),
        r(_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(kChannels.r)))) {}

  EGASCENE_AVX2 __m256i indices(const std::uint8_t *p) const {
    // The shuffle writes 0 for an index byte whose top bit is set; masked, a stray 0x8F shows
    // colour 15, as it does through pair_index.
    return _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), low);
  }
  // 32 page pixels as window pixels, each once (4 vectors) or twice (8), in order.
  template <int kStep>
  EGASCENE_AVX2 void widen(__m256i idx, __m256i *out) const {
    __m256i bl = _mm256_shuffle_epi8(b, idx), gr = _mm256_shuffle_epi8(g, idx), rd = _mm256_shuffle_epi8(r, idx);
    // Blue with green, then red with 0xFF, and the 16-bit unpack below joins the two into whole
    // pixels.
    __m256i bg_lo = _mm256_unpacklo_epi8(bl, gr), bg_hi = _mm256_unpackhi_epi8(bl, gr);
    __m256i ra_lo = _mm256_unpacklo_epi8(rd, opaque), ra_hi = _mm256_unpackhi_epi8(rd, opaque);
    // Per 128-bit lane: q[k] holds pixels 4k..4k+3 and, above, 16 + 4k..16 + 4k + 3.
    __m256i q[4] = {_mm256_unpacklo_epi16(bg_lo, ra_lo), _mm256_unpackhi_epi16(bg_lo, ra_lo),
                    _mm256_unpacklo_epi16(bg_hi, ra_hi), _mm256_unpackhi_epi16(bg_hi, ra_hi)};
    if constexpr (kStep == 1) {
      // q[0] holds pixels 0-3 and 16-19, q[1] 4-7 and 20-23. 0x20 joins the lower halves into 0-7,
      // 0x31 the upper ones into 16-23.
      out[0] = _mm256_permute2x128_si256(q[0], q[1], 0x20);
      out[1] = _mm256_permute2x128_si256(q[2], q[3], 0x20);
      out[2] = _mm256_permute2x128_si256(q[0], q[1], 0x31);
      out[3] = _mm256_permute2x128_si256(q[2], q[3], 0x31);
    } else {
      for (int k = 0; k < 4; k++) {
        // Doubling pixels 4k..4k+3 fills one vector. The upper half of q[k] lies 16 page pixels
        // on, hence four vectors later.
        out[k] = _mm256_permutevar8x32_epi32(q[k], first_half);
        out[4 + k] = _mm256_permutevar8x32_epi32(q[k], second_half);
      }
    }
  }
};

// Same arithmetic and bounds as Mix128. Unpack and pack both stay within 128-bit halves, so the
// pixels come back in order.
EGASCENE_AVX2 inline __m256i mix256(__m256i a, __m256i b, __m256i wa, __m256i wb) {
  const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
  __m256i lo = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), wa),
                                                 _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wb)), half);
  __m256i hi = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), wa),
                                                 _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wb)), half);
  return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

EGASCENE_AVX2 inline void put(std::uint32_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

template <int kStep>
EGASCENE_AVX2 void avx2_step(const RowJob &j) {
  constexpr int kVectors = 4 * kStep;  // per 32 page pixels
  const Widener widener;
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - j.weight)), wb = _mm256_set1_epi16(static_cast<short>(j.weight));
  // Reads and writes whole blocks of 32 page pixels, which is why a job's width must be a multiple
  // of kColumnStep.
  for (int x = 0; x < j.width; x += 32) {
    const __m256i idx = widener.indices(j.row + x);
    __m256i v[kVectors];
    widener.widen<kStep>(idx, v);
    std::uint32_t *o = j.own + kStep * x;
    for (int r = 0; r < j.own_count; r++, o += j.pitch)
      for (int k = 0; k < kVectors; k++) put(o + 8 * k, v[k]);
    if (!j.blended) continue;
    std::uint32_t *b = j.blended + kStep * x;
    const __m256i above = widener.indices(j.above + x);
    // -1 means all 32 masked indices match the row above; this skips a second widening as well as
    // the mix.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(above, idx)) == -1) {
      for (int k = 0; k < kVectors; k++) put(b + 8 * k, v[k]);
    } else {
      __m256i u[kVectors];
      widener.widen<kStep>(above, u);
      for (int k = 0; k < kVectors; k++) put(b + 8 * k, mix256(u[k], v[k], wa, wb));
    }
  }
}

EGASCENE_AVX2 void avx2_blend_line(const std::uint32_t *a, const std::uint32_t *b, int weight, std::uint32_t *out,
                                   int n) {
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - weight)), wb = _mm256_set1_epi16(static_cast<short>(weight));
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + x));
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + x));
    bool same = _mm256_movemask_epi8(_mm256_cmpeq_epi32(u, v)) == -1;
    put(out + x, same ? u : mix256(u, v, wa, wb));
  }
  portable_blend_line(a + x, b + x, weight, out + x, n - x);
}

// Eight window pixels a chunk: the page pixels they show, and the ones after
// them, picked out of eight consecutive ones by a permute, and mixed by each
// pixel's own weight.
EGASCENE_AVX2 void avx2_widen_line(const std::uint32_t *line, const Chunk *chunks, int count, std::uint32_t *out) {
  const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128), whole = _mm256_set1_epi16(256);
  // A pixel's weight (byte 4k of its 32-bit lane) into the four 16-bit lanes
  // of its channels, as unpacklo (pixels 0, 1 of a 128-bit lane) and unpackhi
  // (pixels 2, 3) spread them.
  const __m256i low = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1,
                                       0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
  const __m256i high = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1,
                                        8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
  for (int c = 0; c < count; c++, out += 8) {
    const Chunk &k = chunks[c];
    const __m256i idx = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(k.index)));
    // Loads eight pixels whatever the indices are, so the line must be readable up to base + 7,
    // and up to base + 8 for a chunk that blends.
    const __m256i a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(line + k.base)), idx);
    if (!k.blends) {
      put(out, a);
      continue;
    }
    // Loading one pixel further on lets the same indices pick each pixel's right-hand neighbour.
    const __m256i b =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(line + k.base + 1)), idx);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1) {  // one colour across: nothing to mix
      put(out, a);
      continue;
    }
    // Pixels of weight 0 in a blending chunk need no special case: 256/256 of `a` gives `a` back.
    const __m256i w = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(k.weight)));
    const __m256i wb_lo = _mm256_shuffle_epi8(w, low), wb_hi = _mm256_shuffle_epi8(w, high);
    const __m256i wa_lo = _mm256_sub_epi16(whole, wb_lo), wa_hi = _mm256_sub_epi16(whole, wb_hi);
    const __m256i lo = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), wa_lo),
                                                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wb_lo)), half);
    const __m256i hi = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), wa_hi),
                                                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wb_hi)), half);
    put(out, _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
  }
}

constexpr Set kAvx2{avx2_step<1>, avx2_step<2>, avx2_blend_line, avx2_widen_line};

#endif

}  // namespace

// Looks at the build, not the processor, so has must have said yes first. Isa::best is not
// resolved here and falls to the portable set.
const Set &for_isa(Isa isa) {
  switch (isa) {
#if defined(__SSE2__)
    case Isa::sse2: return kSse2;
#endif
#if defined(EGASCENE_HAVE_AVX2)
    case Isa::avx2: return kAvx2;
#endif
    default: return kPortable;
  }
}

bool has(Isa isa) {
  switch (isa) {
    case Isa::portable: return true;
#if defined(__SSE2__)
    // A build with __SSE2__ defined already assumes the instructions, so there is nothing to ask
    // the processor.
    case Isa::sse2: return true;
#endif
#if defined(EGASCENE_HAVE_AVX2)
    case Isa::avx2:
      // Fills in the processor data that the next call reads, in case this runs before the
      // runtime's own start-up code has done so.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#endif
    default: return false;
  }
}

}  // namespace window::kernels
