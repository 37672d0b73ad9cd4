// The VST3 edition through its interfaces: the module and its class, the
// IDs in this platform's byte order, the object's interfaces and counts,
// buses, parameters and their texts, and the state, which is the VST2
// edition's chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "params/chunk.h"
#include "version/version.h"
#include "tests/vst3/vst3_host.h"

namespace {

using namespace vst3host;

// Stops at the first zero or after size units, so an array filled to its end without a terminator
// is not read past. A unit outside ASCII becomes '?', which keeps a stray character visible in the
// comparison instead of letting it be cut down to some matching byte.
std::string narrow(const vst3::char16* text, std::size_t size)
{
    std::string s;
    for (std::size_t i = 0; i < size && text[i] != 0; ++i) {
        s += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    }
    return s;
}

// Turns one char into one UTF-16 unit and decodes nothing, so the text must be ASCII, as the
// literals passed here are.
std::u16string wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The interfaces take IDs as plain char pointers. The result points into uid itself, so uid has to
// outlive the call it is passed to.
const char* id(const vst3::Uid& uid)
{
    return reinterpret_cast<const char*>(uid.bytes);
}

// Builds a chunk by hand, so the tests can feed values that setParameter might alter. Parameter i
// fills bytes 4*i to 4*i+3, lowest byte first whatever the machine's own order: 0.5f has the bits
// 0x3F000000 and gives 00 00 00 3F.
std::vector<unsigned char> chunkOf(const float (&values)[kNumParameters])
{
    std::vector<unsigned char> bytes(kChunkSize);
    for (int i = 0; i < kNumParameters; ++i) {
        std::uint32_t bits = 0;
        // Copies the bit pattern, not the number, so a NaN, a negative zero or a denormal reaches
        // the chunk unchanged.
        std::memcpy(&bits, &values[i], 4);
        for (int b = 0; b < 4; ++b) {
            bytes[4 * i + b] = static_cast<unsigned char>(bits >> (8 * b));  // little-endian
        }
    }
    return bytes;
}

// The cast rounds to the nearest float, which can lie below x; then the next float up is taken.
// 0.3 rounds to about 0.300000012 and is returned as it is, while 1e-40 rounds down and moves up
// one step. x must be below 1, since nextafter steps towards 1.0f.
double smallestFloatNotBelow(double x)
{
    const float f = static_cast<float>(x);
    return f < x ? std::nextafter(f, 1.0f) : f;
}

// A host's handler that counts the references it is given.
struct Handler final : vst3::IComponentHandler {
    // The one is the test's own reference. Whatever the count shows above it is held by the
    // plugin.
    int references = 1;
    vst3::tresult LUMPET_VST3_CALL queryInterface(const char*, void** object) override
    {
        *object = nullptr;
        // No other interface can be had from this handler, so the plugin has to manage with the
        // pointer it was given.
        return vst3::kNoInterface;
    }
    std::uint32_t LUMPET_VST3_CALL addRef() override { return ++references; }
    // Reaching zero deletes nothing: the tests keep the handler on the stack and read the count
    // afterwards.
    std::uint32_t LUMPET_VST3_CALL release() override { return --references; }
    vst3::tresult LUMPET_VST3_CALL beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult LUMPET_VST3_CALL performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
    vst3::tresult LUMPET_VST3_CALL endEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult LUMPET_VST3_CALL restartComponent(std::int32_t) override { return vst3::kResultOk; }
};

}  // namespace

// Compares just the tail of the loaded module's path, so the bundle may lie in any directory, but
// the folders inside it and the file name must match the machine this test was built for.
TEST(Vst3Module, LiesInTheBundleForItsMachine)
{
#if defined(_WIN32)
    const std::string expected = sizeof(void*) == 8 ? "Lumpet.vst3/Contents/x86_64-win/Lumpet.vst3"
                                                    : "Lumpet.vst3/Contents/x86-win/Lumpet.vst3";
#elif defined(__aarch64__)
    const std::string expected = "Lumpet.vst3/Contents/aarch64-linux/Lumpet.so";
#elif defined(__x86_64__)
    const std::string expected = "Lumpet.vst3/Contents/x86_64-linux/Lumpet.so";
#else
    const std::string expected = "Lumpet.vst3/Contents/i386-linux/Lumpet.so";
#endif
    const std::string& path = modulePath();
    // Must stop the test here: with a shorter path the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(path.size(), expected.size());
    EXPECT_EQ(path.substr(path.size() - expected.size()), expected);
}

// The IDs as this platform lays them out, byte for byte as the facts give
// them (on Windows the first eight bytes in COM's order).
TEST(Vst3Module, IdsHaveThePlatformsByteOrder)
{
    // Compares raw memory, so an ID with the right digits in the wrong byte order fails here.
    EXPECT_EQ(0, std::memcmp(vst3::kIComponentIid.bytes, kComponentIidBytes, 16));
    vst3::IPluginFactory* f = factory();
    ASSERT_NE(f, nullptr);
    vst3::PClassInfo info{};
    ASSERT_EQ(f->getClassInfo(0, &info), vst3::kResultOk);
    // The class ID is read through the factory, as a host gets it, and not from the plugin's own
    // constant.
    EXPECT_EQ(0, std::memcmp(info.cid, kLumpetClassIdBytes, 16));
}

TEST(Vst3Module, TheFactoryDescribesLumpetAsItsFirstClass)
{
    vst3::IPluginFactory* f = factory();
    ASSERT_NE(f, nullptr);
    void* asked = nullptr;
    // All four IDs must give back the very pointer asked. The casts to IPluginFactory2 and
    // IPluginFactory3 further down rely on that.
    for (const vst3::Uid* iid : {&vst3::kFUnknownIid, &vst3::kIPluginFactoryIid, &vst3::kIPluginFactory2Iid,
                                 &vst3::kIPluginFactory3Iid}) {
        EXPECT_EQ(f->queryInterface(id(*iid), &asked), vst3::kResultOk);
        EXPECT_EQ(asked, f);
    }
    EXPECT_EQ(f->queryInterface(id(vst3::kIComponentIid), &asked), vst3::kNoInterface);
    // asked still held the factory from the loop, so a null here shows that the refusal wrote it.
    EXPECT_EQ(asked, nullptr);

    vst3::PFactoryInfo factoryInfo{};
    ASSERT_EQ(f->getFactoryInfo(&factoryInfo), vst3::kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "hollowmere");
    EXPECT_EQ(factoryInfo.flags, vst3::kFactoryUnicode);
    EXPECT_EQ(f->countClasses(), 2);  // the second, Lumpet Key: tests/vst3/key_test.cpp

    auto* f2 = static_cast<vst3::IPluginFactory2*>(f);
    auto* f3 = static_cast<vst3::IPluginFactory3*>(f);
    vst3::PClassInfo2 info{};
    ASSERT_EQ(f2->getClassInfo2(0, &info), vst3::kResultOk);
    EXPECT_EQ(0, std::memcmp(info.cid, kLumpetClassIdBytes, 16));
    EXPECT_EQ(info.cardinality, vst3::kManyInstances);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Lumpet");
    EXPECT_STREQ(info.subCategories, "Fx|Filter");
    EXPECT_STREQ(info.vendor, "hollowmere");
    EXPECT_STREQ(info.version, kVersionText);
    vst3::PClassInfoW unicode{};
    ASSERT_EQ(f3->getClassInfoUnicode(0, &unicode), vst3::kResultOk);
    EXPECT_EQ(narrow(unicode.name, 64), "Lumpet");
    EXPECT_EQ(narrow(unicode.vendor, 64), "hollowmere");
    EXPECT_EQ(narrow(unicode.version, 64), kVersionText);
    EXPECT_STREQ(unicode.subCategories, "Fx|Filter");
    // With two classes the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(f2->getClassInfo2(2, &info), vst3::kInvalidArgument);
    // The null shows that a refused index returns before anything is written to the info.
    EXPECT_EQ(f->getClassInfo(-1, nullptr), vst3::kInvalidArgument);

    // Another class ID, or an interface the class lacks: no object, nothing leaked.
    unsigned char other[16];
    std::memcpy(other, kLumpetClassIdBytes, 16);
    // Flips one bit in the last byte, so a comparison that stops short of all 16 bytes would take
    // this for Lumpet's ID.
    other[15] ^= 1;
    // Any non-null value will do: it makes the null check after the call prove that createInstance
    // cleared the pointer.
    asked = &asked;
    EXPECT_NE(f->createInstance(reinterpret_cast<const char*>(other), id(vst3::kIComponentIid), &asked),
              vst3::kResultOk);
    EXPECT_EQ(asked, nullptr);
    asked = &asked;
    // Here the class is known and just the interface is missing, so the exact code is expected,
    // where the unknown class above may fail with any.
    EXPECT_EQ(f->createInstance(reinterpret_cast<const char*>(kLumpetClassIdBytes), id(vst3::kIBStreamIid),
                                &asked),
              vst3::kNoInterface);
    EXPECT_EQ(asked, nullptr);
}

// One object answers for every side, each answer a reference of the one count.
TEST(Vst3Instance, OneObjectAnswersForEverySideWithOneCount)
{
    Plugin plugin;
    ASSERT_NE(plugin.component, nullptr);
    void* asked = nullptr;
    const vst3::Uid unitInfo = vst3::makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
    const vst3::Uid connection = vst3::makeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
    for (const vst3::Uid* iid : {&unitInfo, &connection, &vst3::kIPluginFactoryIid}) {
        // Asked through the processor, not the component, so the refusal has to hold from another
        // side of the object too. The factory's interface is a real one, but it belongs to the
        // factory and not to this object.
        EXPECT_EQ(plugin.processor->queryInterface(id(*iid), &asked), vst3::kNoInterface);
        EXPECT_EQ(asked, nullptr);
    }
    EXPECT_EQ(plugin.processor->queryInterface(id(vst3::kFUnknownIid), &asked), vst3::kResultOk);
    EXPECT_EQ(asked, static_cast<vst3::FUnknown*>(plugin.component));  // one identity
    // Gives back the reference the query added. Without this the counts checked below would each
    // be one higher.
    static_cast<vst3::FUnknown*>(asked)->release();
    ASSERT_EQ(plugin.controller->queryInterface(id(vst3::kIProcessContextRequirementsIid), &asked),
              vst3::kResultOk);
    auto* requirements = static_cast<vst3::IProcessContextRequirements*>(asked);
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);
    EXPECT_EQ(requirements->addRef(), 5u);  // the host's three, this query's, this one
    EXPECT_EQ(requirements->release(), 4u);
    // Leaves the three references that plugin holds, which it still needs when it goes out of
    // scope.
    EXPECT_EQ(requirements->release(), 3u);
    EXPECT_EQ(plugin.component->queryInterface(id(vst3::kIComponentIid), nullptr), vst3::kInvalidArgument);
}

// Made through any of its interfaces and let go in any order: the last
// release frees it (the sanitizer tree sees a leak or a second free).
TEST(Vst3Instance, AnyInterfaceMakesItAndTheLastReleaseFreesIt)
{
    // The count runs the same way for each starting interface: createInstance gives 1, the two
    // queries make it 3, and the releases return 2, 1 and 0.
    vst3::IPluginFactory* f = factory();
    ASSERT_NE(f, nullptr);
    for (const vst3::Uid* made : {&vst3::kIEditControllerIid, &vst3::kIAudioProcessorIid, &vst3::kFUnknownIid}) {
        void* object = nullptr;
        ASSERT_EQ(f->createInstance(reinterpret_cast<const char*>(kLumpetClassIdBytes), id(*made), &object),
                  vst3::kResultOk);
        auto* first = static_cast<vst3::FUnknown*>(object);
        void* component = nullptr;
        void* controller = nullptr;
        ASSERT_EQ(first->queryInterface(id(vst3::kIComponentIid), &component), vst3::kResultOk);
        ASSERT_EQ(first->queryInterface(id(vst3::kIEditControllerIid), &controller), vst3::kResultOk);
        static_cast<vst3::IComponent*>(component)->initialize(nullptr);
        static_cast<vst3::IEditController*>(controller)->initialize(nullptr);
        // The component's pointer goes first and without a terminate, while the controller is
        // still in use: the object must live on for the other two.
        EXPECT_EQ(static_cast<vst3::IComponent*>(component)->release(), 2u);
        static_cast<vst3::IEditController*>(controller)->terminate();
        EXPECT_EQ(first->release(), 1u);
        // The last release comes through the controller's pointer, whichever interface made the
        // object, so freeing must work from a pointer that is not the one createInstance returned.
        EXPECT_EQ(static_cast<vst3::IEditController*>(controller)->release(), 0u);
    }
}

// What hosts call around the audio, in the orders they call it.
TEST(Vst3Instance, LifecycleCallsSucceedInAnyRepeat)
{
    Plugin plugin;
    ASSERT_NE(plugin.component, nullptr);
    // Declared after plugin, so it is destroyed before it. The handler must therefore be taken
    // back with setComponentHandler(nullptr) before the test ends, or the plugin would be left
    // with a dangling pointer.
    Handler handler;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plugin.component->initialize(nullptr), vst3::kResultOk);
        EXPECT_EQ(plugin.controller->initialize(nullptr), vst3::kResultOk);
        EXPECT_EQ(plugin.controller->setComponentHandler(&handler), vst3::kResultOk);
        EXPECT_EQ(plugin.component->setActive(1), vst3::kResultOk);
        // The second call in a row must succeed as well, and the same goes for the second
        // setActive(0).
        EXPECT_EQ(plugin.component->setActive(1), vst3::kResultOk);
        EXPECT_EQ(plugin.component->setActive(0), vst3::kResultOk);
        EXPECT_EQ(plugin.component->setActive(0), vst3::kResultOk);
        EXPECT_EQ(plugin.controller->terminate(), vst3::kResultOk);
        EXPECT_EQ(plugin.component->terminate(), vst3::kResultOk);
    }
    // One reference is the test's and one the plugin's. Setting the same handler three times must
    // not add up to three, and the handler is still held after terminate.
    EXPECT_EQ(handler.references, 2);  // held once while set
    EXPECT_EQ(plugin.controller->setComponentHandler(nullptr), vst3::kResultOk);
    EXPECT_EQ(handler.references, 1);
    {
        Plugin another;
        // No setComponentHandler(nullptr) follows here on purpose: destroying the object has to
        // release the handler by itself.
        another.controller->setComponentHandler(&handler);
    }  // freed while holding the handler: lets it go
    EXPECT_EQ(handler.references, 1);
    // Activated after terminate, and the test has no setActive(0) after it, so the object is let
    // go from this state.
    EXPECT_EQ(plugin.component->setActive(1), vst3::kResultOk);
}

// Checks that what the object reports about its buses stays the same whatever a host proposes, and
// that anything but one stereo bus in and one out is refused.
TEST(Vst3Instance, OneStereoBusEachWayAndNothingElse)
{
    Plugin plugin;
    ASSERT_NE(plugin.component, nullptr);
    vst3::IComponent& c = *plugin.component;
    vst3::IAudioProcessor& p = *plugin.processor;
    EXPECT_EQ(c.getBusCount(vst3::kAudio, vst3::kInput), 1);
    EXPECT_EQ(c.getBusCount(vst3::kAudio, vst3::kOutput), 1);
    EXPECT_EQ(c.getBusCount(vst3::kEvent, vst3::kInput), 0);
    EXPECT_EQ(c.getBusCount(vst3::kEvent, vst3::kOutput), 0);
    for (std::int32_t direction : {vst3::kInput, vst3::kOutput}) {
        vst3::BusInfo bus{};
        ASSERT_EQ(c.getBusInfo(vst3::kAudio, direction, 0, bus), vst3::kResultOk);
        EXPECT_EQ(bus.mediaType, vst3::kAudio);
        EXPECT_EQ(bus.direction, direction);
        EXPECT_EQ(bus.channelCount, 2);
        EXPECT_EQ(bus.busType, vst3::kMainBus);
        EXPECT_EQ(bus.flags, vst3::kDefaultActive);
        EXPECT_FALSE(narrow(bus.name, 128).empty());
        // Index 1 is one past the single audio bus. The next line asks for an event bus, of which
        // there are none, so even index 0 must fail.
        EXPECT_NE(c.getBusInfo(vst3::kAudio, direction, 1, bus), vst3::kResultOk);
        EXPECT_NE(c.getBusInfo(vst3::kEvent, direction, 0, bus), vst3::kResultOk);
        EXPECT_EQ(c.activateBus(vst3::kAudio, direction, 0, 1), vst3::kResultOk);
    }

    using Arrangements = std::vector<vst3::SpeakerArrangement>;
    // Just the first row, a single 3 on both sides, is taken. The others change the arrangement or
    // the number of buses, on one side or on both.
    const struct {
        Arrangements ins, outs;
        bool taken;
    } cases[] = {
        {{3}, {3}, true},       {{1u << 19}, {1u << 19}, false}, {{3}, {1u << 19}, false},
        {{1u << 19}, {3}, false}, {{3, 3}, {3}, false},          {{}, {3}, false},
        {{3}, {}, false},       {{0}, {0}, false},               {{7}, {7}, false},
    };
    for (const auto& k : cases) {
        // The table is const and setBusArrangements wants pointers it could write through, so it
        // gets copies.
        Arrangements ins = k.ins, outs = k.outs;
        EXPECT_EQ(p.setBusArrangements(ins.data(), static_cast<std::int32_t>(ins.size()), outs.data(),
                                       static_cast<std::int32_t>(outs.size())),
                  k.taken ? vst3::kResultOk : vst3::kResultFalse)
            << ins.size() << " in, " << outs.size() << " out";
        for (std::int32_t direction : {vst3::kInput, vst3::kOutput}) {
            // Starts at 0, so a getBusArrangement that returns success without writing anything is
            // caught.
            vst3::SpeakerArrangement arrangement = 0;
            ASSERT_EQ(p.getBusArrangement(direction, 0, arrangement), vst3::kResultOk);
            EXPECT_EQ(arrangement, vst3::kStereo);  // as the bus info says, whatever was refused
        }
    }
    // The counts promise one bus each way but the arrays are null: this must be refused without
    // reading them.
    EXPECT_EQ(p.setBusArrangements(nullptr, 1, nullptr, 1), vst3::kResultFalse);
    vst3::SpeakerArrangement arrangement = 0;
    EXPECT_NE(p.getBusArrangement(vst3::kInput, 1, arrangement), vst3::kResultOk);

    EXPECT_EQ(p.canProcessSampleSize(vst3::kSample32), vst3::kResultTrue);
    EXPECT_EQ(p.canProcessSampleSize(vst3::kSample64), vst3::kResultTrue);
    EXPECT_EQ(p.canProcessSampleSize(2), vst3::kResultFalse);
    EXPECT_EQ(p.getLatencySamples(), 0u);
    EXPECT_EQ(p.getTailSamples(), vst3::kInfiniteTail);
    char classId[16];
    EXPECT_EQ(c.getControllerClassId(classId), vst3::kResultFalse);  // it is its own controller
    EXPECT_EQ(plugin.controller->createView("editors"), nullptr);  // "editor" is the view's (view_test.cpp)
}

// Compares what the controller reports with kParameterTable, entry by entry, then tries the edges
// of the index range and of the values.
TEST(Vst3Parameters, SevenAutomatableParametersFromTheTable)
{
    Plugin plugin;
    ASSERT_NE(plugin.controller, nullptr);
    vst3::IEditController& c = *plugin.controller;
    ASSERT_EQ(c.getParameterCount(), kNumParameters);
    for (const ::ParameterInfo& parameter : kParameterTable) {
        vst3::ParameterInfo info{};
        ASSERT_EQ(c.getParameterInfo(parameter.index, info), vst3::kResultOk);
        // The ID is the table index, which is why the tests can pass kBaseRes or kAttack where a
        // parameter ID is wanted.
        EXPECT_EQ(info.id, static_cast<vst3::ParamID>(parameter.index));
        EXPECT_EQ(narrow(info.title, 128), parameter.name);
        EXPECT_EQ(narrow(info.shortTitle, 128), parameter.name);
        EXPECT_EQ(narrow(info.units, 128), "");
        EXPECT_EQ(info.stepCount, 0);
        EXPECT_EQ(info.defaultNormalizedValue, parameter.defaultValue);
        EXPECT_EQ(info.unitId, 0);
        EXPECT_EQ(info.flags, vst3::kCanAutomate);
        EXPECT_EQ(c.getParamNormalized(info.id), parameter.defaultValue);
        // Plain and normalized values are the same number, and the conversions do not clamp: -2.0
        // comes back as -2.0, while setParamNormalized below limits what it stores.
        for (double v : {0.0, 0.3, 1.0, -2.0}) {
            EXPECT_EQ(c.normalizedParamToPlain(info.id, v), v);
            EXPECT_EQ(c.plainParamToNormalized(info.id, v), v);
        }
    }
    vst3::ParameterInfo info{};
    EXPECT_NE(c.getParameterInfo(kNumParameters, info), vst3::kResultOk);
    EXPECT_NE(c.getParameterInfo(-1, info), vst3::kResultOk);

    // The controller's values: clamped, a NaN leaves the value, unknown ids refused.
    EXPECT_EQ(c.setParamNormalized(kBaseRes, 0.25), vst3::kResultOk);
    EXPECT_EQ(c.getParamNormalized(kBaseRes), 0.25);
    // A NaN fails every ordered comparison, so a clamp alone may not catch it. 0.25 was set just
    // before so that a kept value can be told from a bound.
    c.setParamNormalized(kBaseRes, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(c.getParamNormalized(kBaseRes), 0.25);
    // Far beyond the range of a float, so the value has to be limited before any narrowing.
    c.setParamNormalized(kBaseRes, 1e300);
    EXPECT_EQ(c.getParamNormalized(kBaseRes), 1.0);
    c.setParamNormalized(kBaseRes, -3.0);
    EXPECT_EQ(c.getParamNormalized(kBaseRes), 0.0);
    EXPECT_NE(c.setParamNormalized(kNumParameters, 0.5), vst3::kResultOk);
    // This call has no result code to report an unknown ID with, so it answers 0.0.
    EXPECT_EQ(c.getParamNormalized(1000), 0.0);
}

// The display is the VST2 edition's for the same value; a text gives back a
// value whose display is that text.
TEST(Vst3Parameters, TextsAreTheVst2DisplayAndParseBack)
{
    Plugin plugin;
    ASSERT_NE(plugin.controller, nullptr);
    vst3::IEditController& c = *plugin.controller;
    testhost::Effect vst2;
    // Holds values outside 0 to 1 and some that a float cannot keep: 0.99999999 becomes 1.0f on
    // the way into the VST2 effect, and the controller, given the double, must still show the same
    // text.
    const double values[] = {0.0, 1.0, 0.5, 0.7, 0.123456789, 1e-7, 0.99999999, -0.25, 1.5, 12345.678, 1e30, -1e30};
    for (double value : values) {
        vst2.setParameter(kAttack, static_cast<float>(value));
        vst3::String128 text{};
        ASSERT_EQ(c.getParamStringByValue(kAttack, value, text), vst3::kResultOk);
        EXPECT_EQ(narrow(text, 128), vst2.text(effGetParamDisplay, kAttack)) << value;
    }
    for (int i = 0; i <= 2000; ++i) {
        // Steps of 0.0005, shifted by 0 to 6e-9 so that many values lie just off a round decimal.
        // The last one, i = 2000, is 1.0 + 5e-9 and so slightly above the range.
        const double value = i / 2000.0 + (i % 7) * 1e-9;
        vst3::String128 shown{}, again{};
        c.getParamStringByValue(kRelease, value, shown);
        vst3::ParamValue parsed = -1.0;
        ASSERT_EQ(c.getParamValueByString(kRelease, shown, parsed), vst3::kResultOk) << narrow(shown, 128);
        c.getParamStringByValue(kRelease, parsed, again);
        // The texts are compared and not the numbers, because a display drops digits: parsed may
        // differ from value, but it must show the same text.
        ASSERT_EQ(narrow(again, 128), narrow(shown, 128)) << value;
    }
    // Spaces around the number and a plus sign are accepted, and numbers out of range are limited,
    // so "7" gives 1.0. Trailing characters and a decimal comma make the whole text fail. A
    // decimal with no exact float gives the nearest float that is not below it.
    const struct {
        const char* text;
        bool parses;
        double value;
    } typed[] = {
        {"0.25", true, 0.25}, {" 1 ", true, 1.0}, {"+0.5", true, 0.5}, {"7", true, 1.0},
        {"-0.1", true, 0.0},  {"1e-40", true, smallestFloatNotBelow(1e-40)},
        {"0.3", true, smallestFloatNotBelow(0.3)},
        {"", false, 0.0},     {"abc", false, 0.0}, {"0.5x", false, 0.0}, {"0,5", false, 0.0},
    };
    for (const auto& t : typed) {
        std::u16string text = wide(t.text);
        // Outside 0 to 1, so no expected value can match it if the parser reports success without
        // writing.
        vst3::ParamValue value = -1.0;
        const vst3::tresult result = c.getParamValueByString(kOutput, text.data(), value);
        EXPECT_EQ(result == vst3::kResultOk, t.parses) << t.text;
        if (t.parses) {
            EXPECT_EQ(value, t.value) << t.text;
        }
    }
    // Begins with a valid number: the character after it must make the parse fail, not just end
    // it.
    std::u16string notAscii = u"0.5\u00e9";
    vst3::ParamValue value = 0.0;
    EXPECT_NE(c.getParamValueByString(kOutput, notAscii.data(), value), vst3::kResultOk);
    EXPECT_NE(c.getParamValueByString(kNumParameters, notAscii.data(), value), vst3::kResultOk);
    vst3::String128 text{};
    EXPECT_NE(c.getParamStringByValue(kNumParameters, 0.5, text), vst3::kResultOk);
}

// The component's state is the VST2 chunk, both ways, through streams that
// move a few bytes a call; what ends early or fails changes nothing.
TEST(Vst3State, IsTheVst2ChunkThroughAnyStream)
{
    testhost::Effect vst2;
    // Seven different values, so two parameters swapped or shifted in the chunk would show.
    const float set[kNumParameters] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    ASSERT_EQ(vst2.setChunk(chunkOf(set)), 0);
    const std::vector<unsigned char> vst2Chunk = vst2.chunk();

    Plugin plugin;
    ASSERT_NE(plugin.component, nullptr);
    // For the 28-byte chunk, 1 takes 28 calls, 3 does not divide it evenly, 28 matches it exactly
    // and 1000 allows more than it needs.
    for (std::int32_t perCall : {1, 3, 28, 1000}) {
        MemoryStream in;
        in.bytes = vst2Chunk;
        in.bytes.push_back(0x55);  // a host's stream may go on after the chunk
        in.perCall = perCall;
        ASSERT_EQ(plugin.component->setState(&in), vst3::kResultOk) << perCall;
        MemoryStream out;
        out.perCall = perCall;
        ASSERT_EQ(plugin.component->getState(&out), vst3::kResultOk) << perCall;
        EXPECT_EQ(out.bytes, vst2Chunk) << perCall;
        // The stream lives on the stack, so the component must not keep a reference to it once
        // setState has returned.
        EXPECT_EQ(in.references, 1u);
    }
    // The controller learns the values from the component's state, and keeps none of its own.
    MemoryStream componentState;
    componentState.bytes = vst2Chunk;
    ASSERT_EQ(plugin.controller->setComponentState(&componentState), vst3::kResultOk);
    for (int i = 0; i < kNumParameters; ++i) {
        // set[i] is widened to double for this, so the controller must hold the float's exact
        // value: for 0.1f that is about 0.1000000015, not 0.1.
        EXPECT_EQ(plugin.controller->getParamNormalized(i), set[i]);
    }
    MemoryStream controllerState;
    EXPECT_EQ(plugin.controller->getState(&controllerState), vst3::kResultOk);
    EXPECT_TRUE(controllerState.bytes.empty());
    // The stream is empty, and the controller has to accept it: a host hands back what getState
    // gave it.
    EXPECT_EQ(plugin.controller->setState(&controllerState), vst3::kResultOk);

    // Garbage values load as the VST2 edition's setChunk loads them; the state goes back.
    const float garbage[kNumParameters] = {std::numeric_limits<float>::quiet_NaN(), -1.0f, 2.0f, 3e38f,
                                           -0.0f, 1e-40f, -std::numeric_limits<float>::infinity()};
    MemoryStream odd;
    // Goes to the component alone. The controller keeps the values from setComponentState, which
    // the end of this test relies on.
    odd.bytes = chunkOf(garbage);
    ASSERT_EQ(plugin.component->setState(&odd), vst3::kResultOk);
    ASSERT_EQ(vst2.setChunk(chunkOf(garbage)), 0);
    MemoryStream back;
    ASSERT_EQ(plugin.component->getState(&back), vst3::kResultOk);
    // The VST2 effect is given the same bytes and its chunk is the expected result, so the rule
    // for odd values is not written out a second time here.
    EXPECT_EQ(back.bytes, vst2.chunk());

    // Refused, and nothing changed: short, failing, empty and missing streams.
    MemoryStream before;
    // Taken after the garbage was loaded, so this state differs from vst2Chunk and a partly
    // applied stream would show.
    plugin.component->getState(&before);
    MemoryStream shortStream, failing, empty;
    // One byte short of the chunk: six values arrive whole and the seventh does not. Storing
    // values as they come in would change six of them before the end is noticed.
    shortStream.bytes.assign(vst2Chunk.begin(), vst2Chunk.begin() + 27);
    shortStream.perCall = 5;
    failing.bytes = vst2Chunk;
    // Position 20 lies inside the chunk, so good data comes before the failure and must be dropped
    // with it.
    failing.failAt = 20;
    failing.perCall = 4;
    for (MemoryStream* stream : {&shortStream, &failing, &empty}) {
        EXPECT_EQ(plugin.component->setState(stream), vst3::kResultFalse);
        EXPECT_EQ(plugin.controller->setComponentState(stream), vst3::kResultFalse);
    }
    EXPECT_EQ(plugin.component->setState(nullptr), vst3::kResultFalse);
    EXPECT_EQ(plugin.component->getState(nullptr), vst3::kResultFalse);
    MemoryStream after;
    plugin.component->getState(&after);
    // Covers all the refused calls above at once, the null streams included.
    EXPECT_EQ(after.bytes, before.bytes);
    for (int i = 0; i < kNumParameters; ++i) {
        // Still the values from the first setComponentState: neither the garbage given to the
        // component nor the refused streams reached the controller.
        EXPECT_EQ(plugin.controller->getParamNormalized(i), set[i]);
    }
    MemoryStream full;
    // The stream fails partway through the 28 bytes, this time while being written, and getState
    // has to report it rather than claim a complete state.
    full.failAt = 10;
    EXPECT_EQ(plugin.component->getState(&full), vst3::kResultFalse);
}
