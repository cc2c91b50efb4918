/*
 * Hands the command line to vmrun_main, which never returns here.
 */
#include "interp/startup.h"

int main(int argc, char** argv) { vmrun_main(argc, argv); }
