// The VST3 binary interface, part one: the basic types, the result codes,
// the calling convention, interface IDs in the platform's byte order, and
// the interfaces everything else builds on (FUnknown, IPluginBase, IBStream).
// Declared from the checked facts of the interface; shared by the plug-in
// and by our own test host.
#pragma once

#include <cstdint>
#include <cstring>

namespace vst3 {

// Every interface method is __stdcall on 32-bit Windows and the platform's
// default everywhere else (mingw's default for member functions is thiscall).
#if defined(_WIN32) && defined(__i386__)
#define LUMPET_VST3_CALL __attribute__((stdcall))
#else
#define LUMPET_VST3_CALL
#endif

using tresult = std::int32_t;
using TBool = std::uint8_t;
using char16 = char16_t;
using String128 = char16[128];
using FIDString = const char*;
using ParamID = std::uint32_t;
using ParamValue = double;
using SpeakerArrangement = std::uint64_t;
using SampleRate = double;

// Windows answers with COM's codes, every other platform with small numbers.
#ifdef _WIN32
constexpr bool kComLayout = true;
#else
constexpr bool kComLayout = false;
#endif

constexpr tresult comOr(std::uint32_t com, std::int32_t plain)
{
    return kComLayout ? static_cast<tresult>(com) : plain;
}

constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kNoInterface = comOr(0x80004002u, -1);
constexpr tresult kInvalidArgument = comOr(0x80070057u, 2);
constexpr tresult kNotImplemented = comOr(0x80004001u, 3);
constexpr tresult kInternalError = comOr(0x80004005u, 4);
constexpr tresult kNotInitialized = comOr(0x8000FFFFu, 5);
constexpr tresult kOutOfMemory = comOr(0x8007000Eu, 6);

// A 16-byte ID (an interface's or a class's), as the host compares it.
struct Uid {
    unsigned char bytes[16];
    bool matches(const void* other) const
    {
        return other != nullptr && std::memcmp(bytes, other, sizeof bytes) == 0;
    }
};

// An ID written as four 32-bit words, laid out as the platform stores it:
// each word most significant byte first, except on Windows, where the first
// word comes least significant byte first and the second as its two 16-bit
// halves, high half first, each least significant byte first.
constexpr Uid makeUid(std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint32_t w4)
{
    Uid id{};
    const std::uint32_t words[4] = {w1, w2, w3, w4};
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 4; ++b) {
            id.bytes[4 * w + b] = static_cast<unsigned char>(words[w] >> (24 - 8 * b));
        }
    }
    if (kComLayout) {
        const unsigned char first[8] = {
            static_cast<unsigned char>(w1), static_cast<unsigned char>(w1 >> 8),
            static_cast<unsigned char>(w1 >> 16), static_cast<unsigned char>(w1 >> 24),
            static_cast<unsigned char>(w2 >> 16), static_cast<unsigned char>(w2 >> 24),
            static_cast<unsigned char>(w2), static_cast<unsigned char>(w2 >> 8)};
        for (int i = 0; i < 8; ++i) {
            id.bytes[i] = first[i];
        }
    }
    return id;
}

// The interfaces are abstract classes with no data and no virtual destructor:
// each is a pointer to a table of the methods in the order declared, a
// derived interface's after its base's. Nothing deletes through them.
class FUnknown {
public:
    virtual tresult LUMPET_VST3_CALL queryInterface(const char* iid, void** object) = 0;
    virtual std::uint32_t LUMPET_VST3_CALL addRef() = 0;
    virtual std::uint32_t LUMPET_VST3_CALL release() = 0;

protected:
    ~FUnknown() = default;
};
constexpr Uid kFUnknownIid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

class IPluginBase : public FUnknown {
public:
    virtual tresult LUMPET_VST3_CALL initialize(FUnknown* context) = 0;
    virtual tresult LUMPET_VST3_CALL terminate() = 0;

protected:
    ~IPluginBase() = default;
};
constexpr Uid kIPluginBaseIid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

// The host's stream: every call may move fewer bytes than asked.
class IBStream : public FUnknown {
public:
    virtual tresult LUMPET_VST3_CALL read(void* buffer, std::int32_t count, std::int32_t* done) = 0;
    virtual tresult LUMPET_VST3_CALL write(void* buffer, std::int32_t count, std::int32_t* done) = 0;
    virtual tresult LUMPET_VST3_CALL seek(std::int64_t position, std::int32_t mode,
                                          std::int64_t* result) = 0;
    virtual tresult LUMPET_VST3_CALL tell(std::int64_t* position) = 0;

protected:
    ~IBStream() = default;
};
constexpr Uid kIBStreamIid = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

}  // namespace vst3
