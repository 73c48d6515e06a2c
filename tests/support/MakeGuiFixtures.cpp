// Writes the toolkit tests' bitmap fixtures into the directory given.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/BmpWriter.h"
#include "tests/support/GuiFixtures.h"

// Exits with 2 when the output directory is not the single argument, and with 1 on the first
// fixture that cannot be written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    using namespace zelta::testing;
    for (const Fixture& f : kFixtures) {
        // Each fixture's colour function is turned into a palette and indices, which throws past
        // 256 colours, and then written bottom-up, as writeBmp does by default.
        const std::vector<uint8_t> bytes = writeBmp(indexImage(f.width, f.height, f.colour));
        const std::string path = std::string(argv[1]) + "/" + f.file;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open also leaves the stream failed, so this one check covers both opening and
        // writing.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
