// Process entry: banner, command line, working directory and the restart loop.
#pragma once

int Runner_Main(int argc, char** argv);
