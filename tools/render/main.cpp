// zelta-render: runs a plug-in over an audio file the way a host would.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/render/OutputFile.h"
#include "tools/render/RenderSession.h"

int main(int argc, char** argv) {
    zelta::render::cleanUpOnSignals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return zelta::render::runCommandLine(arguments, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
