// What distinguishes the two builds. Only the files listed as variant sources
// in the build see NOLT_DOS; everything else asks here.
#pragma once

// True in vmrun-dos, which has the ten extension functions.
extern const bool dos_build;
// The text of &host.
extern const char* const host_text;
// The extra entry of &features in vmrun-dos, or nullptr.
extern const char* const extra_feature;
