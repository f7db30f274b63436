// Pi, and degrees (files and arguments) to radians (records).
#pragma once

// Pi in double precision, for the turns computed in double.
constexpr double Pi = 3.141592653589793;
// Pi in single precision, for the turns computed in float.
constexpr float PiF = static_cast<float>(Pi);

// Degrees to radians in single precision: degrees times pi over 180, every
// step rounded to float.
inline float DegreesToRadians(float degrees) { return degrees * PiF / 180.0f; }
