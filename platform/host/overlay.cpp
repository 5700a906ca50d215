/*
 * Keeps the one registered builder and has it fill a blank Content, so nothing from an earlier
 * build lingers.
 */
#include "platform/host/overlay.h"

namespace host::overlay {
namespace {

Builder the_builder = nullptr;

}  // namespace

void set_builder(Builder builder) { the_builder = builder; }
bool has_builder() { return the_builder != nullptr; }

bool build(const Status &status, Content *content) {
  if (!the_builder) return false;
  *content = Content{};
  the_builder(status, content);
  return true;
}

}  // namespace host::overlay
