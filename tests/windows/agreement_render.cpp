// The Linux side of the agreement test: renders every case through the loaded
// plug-in and writes the outputs, as little-endian doubles, to one file.
//   agreement_render FILE
#include <cstdio>
#include <fstream>

#include "tests/windows/agreement_cases.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: agreement_render FILE\n");
        return 2;
    }
    std::ofstream file(argv[1], std::ios::binary);
    for (const agreement::Case& c : agreement::cases()) {
        const std::vector<double> out = agreement::render(c);
        file.write(reinterpret_cast<const char*>(out.data()),
                   static_cast<std::streamsize>(out.size() * sizeof(double)));
    }
    return file ? 0 : 1;
}
