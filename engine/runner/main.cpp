/*
 * Process entry point; the exit code is Runner_Main's.
 */
#include "engine/runner/process_entry.h"

int main(int argc, char** argv) { return Runner_Main(argc, argv); }
