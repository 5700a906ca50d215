// Sine and cosine in double precision, rounded to nearest as glibc's are for
// the arguments the program uses, so every build gets the same doubles. Pure
// double arithmetic with every operation rounded to 53 bits (no fused
// multiply-add, x87 at 53-bit precision), so it can run on the host as well.
#pragma once

namespace runtime {

// Accurate for |x| < 2^20 (to within the last bit's rounding, nearly always
// correctly rounded); beyond that the argument reduction loses bits.
double sine(double x);
double cosine(double x);

}  // namespace runtime
