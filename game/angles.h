// Degrees (files and arguments) to radians (records), in single precision:
// degrees times pi over 180, every step rounded to float.
#pragma once

constexpr float PiF = 3.141592653589793f;

inline float DegreesToRadians(float degrees) { return degrees * PiF / 180.0f; }
