// A live session whose user types a key that does nothing at every flip
// ('A' and 'B' by turns, so that no two frames' keys join into one token),
// before the frame's key step, as a display does; none while frames run
// unseen to a move's frame. The scene stands still.
#pragma once

#include "platform/graphics/hooks.h"
#include "platform/host/host.h"
#include "platform/host/travel.h"
#include "session/key_session.h"

namespace bench {

struct Typist : session::KeySession {
  void on_show(int page, bool flip) override {
    if (flip && !host::unseen()) host::type_key(graph::flips() % 2 ? 0x1E41 : 0x3042);
    KeySession::on_show(page, flip);
  }
};

}  // namespace bench
