// Saves and restores the plug-in's chunk through its record, so that a test
// can hand a chunk from one build's library to another's, and prints what the
// host reads of the parameters, for comparing builds.
//   chunk_tool save FILE V0 .. V6   set the seven values, write the chunk
//   chunk_tool load FILE            restore it, print the values' bits
//   chunk_tool texts                set each parameter to awkward values, print
//                                   the bits read back, the name, display and label
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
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
    if (argc == 2 && std::strcmp(argv[1], "texts") == 0) {
        // setParameter stores a value unclamped: out of range, huge, NaN and infinite too.
        const float values[] = {0.0f, -0.0f, 1e-7f, 0.1f, 0.25f, 1.0f / 3.0f, 0.5f, 0.7f, 0.999999f,
                                1.0f, -0.5f, 2.5f, 12345.678f, -9999999.0f, 1e9f, -1e30f,
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity()};
        testhost::Effect effect;
        for (int i = 0; i < 7; ++i) {
            for (float value : values) {
                effect.setParameter(i, value);
                const float back = effect.getParameter(i);
                unsigned bits = 0;
                std::memcpy(&bits, &back, 4);
                std::printf("%d %08x [%s] [%s] [%s]\n", i, bits, effect.text(effGetParamName, i).c_str(),
                            effect.text(effGetParamDisplay, i).c_str(),
                            effect.text(effGetParamLabel, i).c_str());
            }
        }
        return 0;
    }
    std::fprintf(stderr, "usage: chunk_tool save FILE V0..V6 | chunk_tool load FILE | chunk_tool texts\n");
    return 2;
}
