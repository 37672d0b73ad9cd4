// Saves and restores the plug-in's chunk through its record, so that a test
// can hand a chunk from one word size's library to the other's.
//   chunk_tool save FILE V0 .. V6   set the seven values, write the chunk
//   chunk_tool load FILE            restore it, print the values' bits
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/plugin_host.h"

int main(int argc, char** argv)
{
    if (argc == 10 && std::strcmp(argv[1], "save") == 0) {
        testhost::Effect effect;
        for (int i = 0; i < 7; ++i) {
            effect.setParameter(i, std::strtof(argv[3 + i], nullptr));
        }
        const std::vector<unsigned char> chunk = effect.chunk(true);
        std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(chunk.data()),
                                                      static_cast<std::streamsize>(chunk.size()));
        return chunk.size() == 28 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) {
        std::ifstream file(argv[2], std::ios::binary);
        const std::vector<unsigned char> chunk{std::istreambuf_iterator<char>(file), {}};
        testhost::Effect effect;
        if (effect.setChunk(chunk, false) != 0) {
            return 1;
        }
        for (int i = 0; i < 7; ++i) {
            const float value = effect.getParameter(i);
            unsigned bits = 0;
            std::memcpy(&bits, &value, 4);
            std::printf("%08x\n", bits);
        }
        return 0;
    }
    std::fprintf(stderr, "usage: chunk_tool save FILE V0..V6 | chunk_tool load FILE\n");
    return 2;
}
