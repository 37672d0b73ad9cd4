// Ardour unloads the library when its last instance is closed and loads it
// again for the next one: the library must really go, and come back as new.
// A process of its own, since any other test keeps the library loaded.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/hosts/replay.h"

using replay::processBlock;
using testhost::Stereo;

namespace {

// One load of the library: two instances, a little audio, both closed.
Stereo<float> oneLoad(const Stereo<float>& input)
{
    Stereo<float> heard(input.frames());
    void* library = dlopen(testhost::pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    if (library == nullptr) {
        return heard;
    }
    auto entry = reinterpret_cast<VstEntryProc>(dlsym(library, "VSTPluginMain"));
    EXPECT_NE(entry, nullptr);
    if (entry != nullptr) {
        replay::setHost({});
        std::srand(5);
        AEffect* first = entry(replay::hostCallback);
        AEffect* second = entry(replay::hostCallback);
        EXPECT_TRUE(first != nullptr && second != nullptr);
        if (first != nullptr && second != nullptr) {
            for (AEffect* effect : {first, second}) {
                effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
                effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
                for (VstInt32 i = 0; i < 7; ++i) {
                    effect->setParameter(effect, i, replay::kMovingValues[i]);
                }
            }
            for (std::size_t at = 0; at < input.frames(); at += 1024) {
                processBlock(first, input, heard, at, 1024);
            }
            for (AEffect* effect : {first, second}) {
                effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
                EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
            }
        }
    }
    EXPECT_EQ(dlclose(library), 0);
    return heard;
}

}  // namespace

TEST(Unload, TheLibraryGoesWithItsLastInstanceAndComesBackAsNew)
{
    const Stereo<float> input = replay::silenceThenMusic(2048, 30 * 1024);
    const Stereo<float> firstLoad = oneLoad(input);
    EXPECT_EQ(dlopen(testhost::pluginPath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the library stayed loaded after dlclose";
    const Stereo<float> secondLoad = oneLoad(input);
    EXPECT_EQ(replay::firstDifference(firstLoad, secondLoad), -1);
}
