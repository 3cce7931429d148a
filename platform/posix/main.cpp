// The native program: hands the arguments to the platform layer and enters the tool.
#include "platform/posix/posix.h"
#include "run/run.h"

int main(int argc, char** argv) {
    PosixStart(argc, argv);
    PeltraxEntry();
}
