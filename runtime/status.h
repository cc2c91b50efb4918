// Internal statuses of service routines (conversions, allocation,
// dereferencing, assignment). Built-in routines return signals instead.
#pragma once

inline constexpr int RC_FAIL = -5;       // failed without an error
inline constexpr int RC_DEFAULTED = -6;  // a null argument took its default
inline constexpr int RC_OK = -7;
inline constexpr int RC_ERROR = -8;      // error number and offending value recorded
