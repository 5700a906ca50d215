#include "bench/scene.h"

#include <math.h>

#include <memory>

#include "app/app.h"
#include "input/input.h"
#include "platform/graph_services.h"
#include "platform/host/headless_display.h"
#include "platform/host/host.h"
#include "render/render.h"
#include "world/world.h"

namespace scene {

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  using namespace world;
  host::use_display(std::make_unique<host::HeadlessDisplay>(0));
  Initialize();
  rx = screen_x / 799.0;
  ry = screen_y / 599.0;
  nanglec = cos(-0.17453);
  panglec = cos(0.17453);
  nangles = sin(-0.17453);
  pangles = sin(0.17453);
  setfillstyle(SOLID_FILL, 1);
}

// With no key waiting and the cursor's speed 0, every frame draws the same
// picture, alternately on the two pages.
void frame() {
  using namespace world;
  flip_page();
  cleardevice();
  set_view();
  wrap_angle(&view_angle);
  wrap_angle(&view_direction);
  sr1 = sin((double)view_angle);
  cr1 = cos((double)view_angle);
  control();
  draw_horizon();
  setcolor(2);
  draw_facet(facet1, 4, 10, 0, -5);
  draw_list();
  draw_cursor();
}

}  // namespace scene
