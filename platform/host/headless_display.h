// The headless back-end: the pages stay in memory and keys come only from
// host::type_key. Chosen only when asked for (EGASCENE_DISPLAY=headless, or
// by the tools), never by detection alone.
#pragma once

#include <memory>

#include "platform/host/display.h"
#include "platform/host/pacer.h"

namespace host {

class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(int fps) : pacer_(fps) {}
  bool open(std::string *) override { return true; }
  void show(const std::uint8_t *) override { pacer_.wait(); }
  void poll() override {}
  void close() override {}

 private:
  Pacer pacer_;
};

}  // namespace host
