// The world's variables as a table to walk, made from WORLD_VARIABLES: the
// replay trace, the DOS replay's records and the page's state probe list the
// world from here. The program itself never needs it.
#pragma once

#include "world/world.h"

namespace world {

enum Trace : bool { untraced = false, traced = true };

enum class Type : uint8_t { int16, float32, float64 };

struct Variable {
  const char *name;
  Type type;
  void *address;
  uint16_t bytes;   // the whole variable
  uint16_t count;   // its values, row after row
  uint8_t columns;  // values in a row; 0 for a single value
  bool traced;      // shown in the replay trace
};

constexpr Type type_of(const int16_t *) { return Type::int16; }
constexpr Type type_of(const float *) { return Type::float32; }
constexpr Type type_of(const double *) { return Type::float64; }

template <class T>
constexpr uint8_t columns_of(const T &) { return 0; }
template <class T, decltype(sizeof 0) Rows, decltype(sizeof 0) Columns>
constexpr uint8_t columns_of(const T (&)[Rows][Columns]) { return Columns; }

#define WORLD_ENTRY(type, name, dimensions, trace)                                                   \
  {#name, type_of(static_cast<type *>(nullptr)), &name, sizeof name, sizeof name / sizeof(type), \
   columns_of(name), trace},
inline constexpr Variable kVariables[] = {WORLD_VARIABLES(WORLD_ENTRY)};
#undef WORLD_ENTRY

inline constexpr int kVariableCount = sizeof kVariables / sizeof kVariables[0];

// Value i of a variable (row after row), exactly, as a double.
inline double value_of(const Variable &v, int i) {
  switch (v.type) {
    case Type::int16: return static_cast<const int16_t *>(v.address)[i];
    case Type::float32: return static_cast<const float *>(v.address)[i];
    case Type::float64: return static_cast<const double *>(v.address)[i];
  }
  return 0;
}

// The values of all variables together.
constexpr int value_count() {
  int n = 0;
  for (const Variable &v : kVariables) n += v.count;
  return n;
}

}  // namespace world
