// The program HKL.
#include "startup.h"

int main(int argc, char* argv[]) {
    return hklMain(argc, argv);
}
