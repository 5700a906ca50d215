// The argument is reduced by the nearest multiple of pi/2 in four pieces, the
// first three exact in their products, and the remainder kept as an unevaluated
// sum of two doubles (about 106 bits). The Taylor series of sin or cos is
// summed in that double-double form and rounded once at the end.
#include "platform/runtime/trig.h"

namespace runtime {
namespace {

struct DD {
  double hi, lo;
};

// a + b exactly as hi + lo (Knuth).
DD two_sum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// a + b exactly, given |a| >= |b| (Dekker).
DD fast_two_sum(double a, double b) {
  double s = a + b;
  return {s, b - (s - a)};
}

// a * b exactly as hi + lo, without fused multiply-add (Veltkamp, Dekker).
DD two_prod(double a, double b) {
  const double split = 134217729.0;  // 2^27 + 1
  double ca = split * a, cb = split * b;
  double ah = ca - (ca - a), al = a - ah;
  double bh = cb - (cb - b), bl = b - bh;
  double p = a * b;
  double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, e};
}

DD add(DD a, DD b) {
  DD s = two_sum(a.hi, b.hi);
  DD t = two_sum(a.lo, b.lo);
  s.lo += t.hi;
  s = fast_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return fast_two_sum(s.hi, s.lo);
}

DD mul(DD a, DD b) {
  DD p = two_prod(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return fast_two_sum(p.hi, p.lo);
}

DD neg(DD a) { return {-a.hi, -a.lo}; }

// pi/2 = kPio2_1 + kPio2_2 + kPio2_3 + kPio2_4 to about 157 bits; the first
// three have 33 significant bits, so k times each is exact for k < 2^20.
constexpr double kPio2_1 = 0x1.921fb54400000p+0;
constexpr double kPio2_2 = 0x1.0b4611a600000p-34;
constexpr double kPio2_3 = 0x1.3198a2e000000p-69;
constexpr double kPio2_4 = 0x1.b839a252049c1p-104;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// (-1)^i / (2i+1)! and (-1)^i / (2i)!, each as the nearest double-double.
// Enough terms for |r| <= pi/4 + a little: the first one left out is below
// 2^-110 of the sum.
constexpr DD kSin[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {-0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {-0x1.d1ab1c2dccea3p-94, -0x1.054d0c78aea14p-149},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
};
constexpr DD kCos[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {-0x1.0000000000000p-1, 0x0.0p+0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {-0x1.88e85fc6a4e5ap-89, 0x1.71c37ebd16540p-143},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {-0x1.3932c5047d60ep-108, -0x1.832b7b530a627p-162},
};

template <int N>
DD series(const DD (&c)[N], DD z) {
  DD s = c[N - 1];
  for (int i = N - 2; i >= 0; i--) s = add(mul(s, z), c[i]);
  return s;
}

DD sin_reduced(DD r) { return mul(r, series(kSin, mul(r, r))); }
DD cos_reduced(DD r) { return series(kCos, mul(r, r)); }

struct Reduced {
  DD r;         // x - k pi/2
  unsigned q;   // k mod 4
};

// Nearest integer, by adding and taking away 1.5 * 2^52; exact for any
// double below 2^52, and values above are integers already.
double nearest_integer(double v) {
  const double shifter = 6755399441055744.0;
  if (v >= 0x1p52 || v <= -0x1p52) return v;
  return (v + shifter) - shifter;
}

// k mod 4 for an integer k, in doubles so that no conversion can overflow.
unsigned quadrant(double k) {
  double m = k - 4.0 * nearest_integer(k * 0.25);  // -2 to 2
  if (m < -2.0 || m > 2.0) m = 0;
  return (unsigned)((int)m & 3);
}

Reduced reduce(double x) {
  unsigned q = 0;
  // Far out, coarse passes bring the argument below 2^20, each shrinking it by
  // some 2^32; the bits lost on the way make such results approximate.
  while (x >= 0x1p20 || x <= -0x1p20) {
    double k = nearest_integer(x * kTwoOverPi);
    q += quadrant(k);
    x = (((x - k * kPio2_1) - k * kPio2_2) - k * kPio2_3) - k * kPio2_4;
  }
  double k = nearest_integer(x * kTwoOverPi);
  double r1 = x - k * kPio2_1;  // exact: x and k pi/2 are close
  DD r = two_sum(r1, -(k * kPio2_2));
  r = add(r, DD{-(k * kPio2_3), 0});
  r = add(r, DD{-(k * kPio2_4), 0});
  return {r, (q + quadrant(k)) & 3};
}

bool tiny(double x) { return x > -0x1p-27 && x < 0x1p-27; }
bool finite(double x) { return x - x == 0; }

}  // namespace

double sine(double x) {
  if (!finite(x)) return x - x;  // NaN
  if (tiny(x)) return x;          // sin x rounds to x, and keeps the sign of 0
  Reduced a = reduce(x);
  DD v;
  switch (a.q) {
    case 0: v = sin_reduced(a.r); break;
    case 1: v = cos_reduced(a.r); break;
    case 2: v = neg(sin_reduced(a.r)); break;
    default: v = neg(cos_reduced(a.r)); break;
  }
  return v.hi + v.lo;
}

double cosine(double x) {
  if (!finite(x)) return x - x;
  if (tiny(x)) return 1.0;
  Reduced a = reduce(x);
  DD v;
  switch (a.q) {
    case 0: v = cos_reduced(a.r); break;
    case 1: v = neg(sin_reduced(a.r)); break;
    case 2: v = neg(cos_reduced(a.r)); break;
    default: v = sin_reduced(a.r); break;
  }
  return v.hi + v.lo;
}

}  // namespace runtime
