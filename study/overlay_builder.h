// The study overlay's content, made from the world between two frames: the
// platform's status and the world values with their units as text, and the
// map. The program's start-up hands build_overlay to the displays.
#pragma once

#include "platform/host/overlay.h"
#include "study/map.h"

namespace study {

// The map's values, read from the world now.
Scene scene_from_world();

void build_overlay(const host::overlay::Status &status, host::overlay::Content *content);

}  // namespace study
