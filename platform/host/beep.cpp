#include "platform/host/beep.h"

#include <cstring>

#include "catalogue/catalogue.h"

namespace host {

bool BeepRule::typed(bool stored, Clock::time_point now) {
  if (stored || !enabled_) return false;
  if (sounded_ && now < tone_end_) return false;
  sounded_ = true;
  tone_end_ = now + kTone;
  return true;
}

bool BeepRule::enabled_from_environment(const char **invalid) {
  const catalogue::Reading r = catalogue::read(catalogue::setting("EGASCENE_BEEP"));
  if (invalid && r.invalid) *invalid = r.invalid;
  return std::strcmp(r.text, "off") != 0;
}

void tone_samples(std::int16_t *out, int count, int rate) {
  constexpr int kLevel = 6000;  // a quarter of full scale: a beep, not a blast
  const int half_period = rate >= 2 * BeepRule::kToneHz ? rate / (2 * BeepRule::kToneHz) : 1;
  for (int i = 0; i < count; i++) {
    int level = (i / half_period) % 2 == 0 ? kLevel : -kLevel;
    // Two milliseconds of ramp at each end: no click.
    int ramp = rate / 500, edge = i < count - 1 - i ? i : count - 1 - i;
    if (edge < ramp) level = level * edge / ramp;
    out[i] = static_cast<std::int16_t>(level);
  }
}

}  // namespace host
