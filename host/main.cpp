// The program: hands its arguments, without the program path, to the application library.
#include "platform/memory/large_pages.h"

extern "C" int norvado_main(int argc, const char* const* argv);

int main(int argc, char** argv)
{
    nv::memory::restartWithLargePages(argv);
    return norvado_main(argc - 1, argv + 1);
}
