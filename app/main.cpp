// Program entry: the whole program lives in the app library.
#include "app/HarrowbyApp.h"

int main(int argc, char** argv)
{
    return RunQuillmoor(argc, argv);
}
