// The same inputs and settings through the x86-64 Linux Lumpet64.so (rendered
// beforehand by agreement_render) and through this build's library (a Windows
// DLL, or the aarch64 Linux library) agree within what the two maths
// libraries allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/plugin_host.h"
#include "tests/windows/agreement_cases.h"

namespace {

using testhost::floatUnit;

// Where the builds differ is the maths library: mingw's sin, and its pow at the
// x87 setting the plug-in computes at, give results up to one unit in the last
// place (2^-52 relative) away from glibc's; aarch64 glibc's sin and pow agree
// with x86-64 glibc's FMA variants and lie one unit away from its others, which
// an x86-64 processor without FMA runs. An error of that size in a frame's
// sine or in a block's set-up reaches the output through the filter, which at
// its smallest damping (0.001) rings with a gain of up to 1/0.001: about
// 2^-52 * 1000 = 2.2e-13 of the signal's peak. Allowed, with room for the two
// sources adding up: 1e-12 of the peak (of 1 for quiet outputs).
constexpr double kRelativeTolerance = 1e-12;
// The 32-bit path adds a dither of under one float unit either way, from noise
// seeded by rand(). glibc's rand and msvcrt's differ: the rounded samples may
// then lie up to two float units apart. Between two glibc builds the dither is
// the same, and only a value that the difference above moves across a
// rounding boundary lands one float unit away.
#if defined(_WIN32)
constexpr double kDitherFloatUnits = 2.0;
#else
constexpr double kDitherFloatUnits = 1.0;
#endif

// The Linux outputs of every case, in the order of the table.
const std::vector<double>& linuxRender()
{
    static const std::vector<double> values = [] {
        std::vector<double> v;
        const char* path = std::getenv("LUMPET_LINUX_RENDER");
        if (path == nullptr) {
            return v;
        }
        std::ifstream file(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
        v.resize(bytes.size() / sizeof(double));
        std::copy(bytes.begin(), bytes.begin() + v.size() * sizeof(double),
                  reinterpret_cast<char*>(v.data()));
        return v;
    }();
    return values;
}

struct Difference {
    double largest = 0.0;       // largest absolute difference
    double largestUnits = 0.0;  // the same in float units at the sample
    double peak = 0.0;          // largest Linux output magnitude
    std::size_t beyond = 0;     // samples further apart than allowed
    std::size_t firstBeyond = 0;
};

Difference compare(const double* here, const double* linux, std::size_t count,
                   double floatUnits)
{
    Difference d;
    for (std::size_t i = 0; i < count; ++i) {
        d.peak = std::max(d.peak, std::fabs(linux[i]));
    }
    const double common = kRelativeTolerance * std::max(d.peak, 1.0);
    for (std::size_t i = 0; i < count; ++i) {
        const double diff = std::fabs(here[i] - linux[i]);
        const double unit = floatUnit(std::max(std::fabs(here[i]), std::fabs(linux[i])));
        d.largest = std::max(d.largest, diff);
        d.largestUnits = std::max(d.largestUnits, diff / unit);
        if (!(diff <= common + floatUnits * unit)) {
            d.firstBeyond = d.beyond == 0 ? i : d.firstBeyond;
            ++d.beyond;
        }
    }
    return d;
}

}  // namespace

class AgainstLinuxX64 : public ::testing::TestWithParam<std::size_t> {};  // index into the table

TEST_P(AgainstLinuxX64, OutputsAgreeWithinTheLibraryDifferences)
{
    const std::vector<double>& all = linuxRender();
    const std::size_t perCase = 4 * agreement::kFrames;
    ASSERT_EQ(all.size(), agreement::cases().size() * perCase)
        << "LUMPET_LINUX_RENDER must name agreement_render's output (ctest sets it)";
    const agreement::Case& c = agreement::cases()[GetParam()];
    const double* linux = all.data() + GetParam() * perCase;

    const std::vector<double> here = agreement::render(c);
    const std::size_t half = 2 * agreement::kFrames;
    const Difference wide = compare(here.data(), linux, half, 0.0);
    const Difference narrow = compare(here.data() + half, linux + half, half, kDitherFloatUnits);
    const bool identical = std::equal(here.begin(), here.end(), linux,
                                      [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; });
    std::printf("%-10s 64-bit path: largest difference %.3g (peak %.3g); "
                "32-bit path: %.3g (%.2f float units)%s\n",
                c.name, wide.largest, wide.peak, narrow.largest, narrow.largestUnits,
                identical ? "; identical bits" : "");
    EXPECT_EQ(wide.beyond, 0u) << "64-bit path, first at sample " << wide.firstBeyond;
    EXPECT_EQ(narrow.beyond, 0u) << "32-bit path, first at sample " << narrow.firstBeyond;
}

INSTANTIATE_TEST_SUITE_P(Cases, AgainstLinuxX64, ::testing::Range<std::size_t>(0, agreement::cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(agreement::cases()[info.param].name);
                         });
