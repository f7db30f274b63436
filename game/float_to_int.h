// Whole numbers from floats whose size comes from the data files.
#pragma once
#include <cstdint>

// A float truncated toward zero, held to the int32 range (NaN gives 0), so
// that no value a file can hold makes the conversion undefined.
inline int32_t TruncToInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}
