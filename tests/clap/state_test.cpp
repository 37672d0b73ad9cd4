// The state: the VST2 edition's 28-byte chunk through the host's streams,
// in pieces of any size, refused whole when the stream is not exactly it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/clap/clap_host.h"

namespace {

using claphost::Plugin;

// Seven different values, all within 0 to 1, so clamping on load leaves them alone and two fields
// swapped in the chunk would show.
constexpr ParameterValues kSettings{0.125f, 0.7f, 0.33f, 0.9f, 0.0f, 0.61f, 0.8f};

ParameterValues valuesOf(Plugin& plugin)
{
    ParameterValues values{};
    for (const ParameterInfo& info : kParameterTable) {
        // The host side speaks double. A float widened to double and narrowed again is unchanged,
        // so the tests can compare exactly.
        values.*info.field = static_cast<float>(plugin.value(info.index));
    }
    return values;
}

bool same(const ParameterValues& a, const ParameterValues& b)
{
    // Compares bytes, which is stricter than ==: 0.0f and -0.0f count as different. Padding in the
    // struct would be compared too.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(State, RoundTripsThroughStreamsOfAnyStep)
{
    Plugin from(false);
    from.set(kSettings);
    const std::vector<unsigned char> whole = from.save();
    ASSERT_EQ(28u, whole.size());
    // Of 28 bytes, steps of 3 leave a last piece of 1 (9 * 3 + 1), and so do steps of 27.
    for (const std::size_t step : {1, 3, 27}) {
        EXPECT_EQ(whole, from.save(step)) << step;
        // A new instance for each step, so values left by an earlier load cannot make this one
        // pass.
        Plugin to(false);
        ASSERT_TRUE(to.load(whole, step)) << step;
        EXPECT_TRUE(same(kSettings, valuesOf(to))) << step;
    }
}

// The same bytes both ways: a VST2 session's chunk loads here (clamped as
// setChunk clamps it), and this edition's state loads into the VST2 edition.
TEST(State, IsTheVst2EditionsChunk)
{
    testhost::Effect vst2;
    for (const ParameterInfo& info : kParameterTable) {
        vst2.setParameter(info.index, kSettings.*info.field);
    }
    Plugin clap(false);
    clap.set(kSettings);
    EXPECT_EQ(vst2.chunk(), clap.save());

    vst2.setParameter(kAttack, 1.75f);   // VST2 stores what the host sets
    vst2.setParameter(kOutput, -0.25f);
    Plugin loaded(false);
    ASSERT_TRUE(loaded.load(vst2.chunk()));
    // Only the two fields set out of range differ after the load: 1.75 comes back as 1 and -0.25
    // as 0.
    ParameterValues clamped = kSettings;
    clamped.attack = 1.0f;
    clamped.output = 0.0f;
    EXPECT_TRUE(same(clamped, valuesOf(loaded)));

    testhost::Effect back;
    back.setChunk(clap.save());
    for (const ParameterInfo& info : kParameterTable) {
        EXPECT_EQ(kSettings.*info.field, back.getParameter(info.index)) << info.name;
    }
}

// A stream that ends early, goes on past 28 bytes, or fails, changes nothing.
TEST(State, RefusesEveryStreamThatIsNotExactlyTheChunk)
{
    Plugin plugin(false);
    plugin.set(kSettings);
    const std::vector<unsigned char> chunk = plugin.save();
    std::vector<unsigned char> megabyte(1 << 20);
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(5);
    for (unsigned char& byte : megabyte) {
        byte = static_cast<unsigned char>(random());
    }
    // Its first 28 bytes are a valid chunk, so only a load that looks past them can refuse it.
    std::vector<unsigned char> longer = chunk;
    longer.push_back(0);
    const std::vector<std::vector<unsigned char>> refused = {
        {}, std::vector<unsigned char>(chunk.begin(), chunk.end() - 1), longer, megabyte};
    Plugin other(false);
    for (const std::vector<unsigned char>& bytes : refused) {
        // A step of 1 hands over all 28 good bytes of the longer stream before the extra one; 1000
        // covers the short streams in one piece.
        for (const std::size_t step : {1, 1000}) {
            EXPECT_FALSE(other.load(bytes, step)) << bytes.size() << " bytes";
            EXPECT_TRUE(same(defaultParameterValues(), valuesOf(other))) << bytes.size() << " bytes";
        }
    }

    struct Failing {
        std::int64_t answer;  // what every call answers
        static std::int64_t read(const clap_istream* s, void*, std::uint64_t)
        {
            return static_cast<Failing*>(s->ctx)->answer;
        }
        static std::int64_t write(const clap_ostream* s, const void*, std::uint64_t)
        {
            return static_cast<Failing*>(s->ctx)->answer;
        }
    };
    // An error, then no bytes moved (for a read, the end of the stream), then a count one above
    // the chunk's size. A save that simply retried on 0 would never return.
    for (const std::int64_t answer : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{29}}) {
        Failing failing{answer};
        const clap_istream in{&failing, Failing::read};
        const clap_ostream out{&failing, Failing::write};
        EXPECT_FALSE(other.state().load(other.record(), &in)) << answer;
        EXPECT_FALSE(other.state().save(other.record(), &out)) << answer;
    }
    const clap_istream noRead{nullptr, nullptr};
    EXPECT_FALSE(other.state().load(other.record(), &noRead));
    EXPECT_FALSE(other.state().load(other.record(), nullptr));
    EXPECT_FALSE(other.state().save(other.record(), nullptr));
    // One instance took every refused load, so a value changed by any of the calls since the loop
    // above would show here.
    EXPECT_TRUE(same(defaultParameterValues(), valuesOf(other)));
}
