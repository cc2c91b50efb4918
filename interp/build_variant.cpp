/*
 * Picks one of two sets of constants at compile time; without NOLT_DOS, extra_feature is null, so
 * test it before use.
 */
#include "interp/build_variant.h"

#ifdef NOLT_DOS
const bool dos_build = true;
const char* const host_text = "MS-DOS (FR + MS-DOS functions) ex Microsoft C Version 4.0";
const char* const extra_feature = "MS-DOS extensions";
#else
const bool dos_build = false;
const char* const host_text = "MS-DOS (FR) ex Microsoft C Version 4.0";
const char* const extra_feature = nullptr;
#endif
