// The VST3 binary interface, part two: the factory a module hands out and
// the records that describe its classes.
#pragma once

#include <cstddef>

#include "vst3/interface/base.h"

namespace vst3 {

struct PFactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    std::int32_t flags;
};
constexpr std::int32_t kFactoryUnicode = 16;

struct PClassInfo {
    unsigned char cid[16];
    std::int32_t cardinality;
    char category[32];
    char name[64];
};
// The largest signed 32-bit value: the host may make as many instances as it likes.
constexpr std::int32_t kManyInstances = 0x7FFFFFFF;

// Begins with the same fields as PClassInfo, at the same offsets; the additions start at 116.
struct PClassInfo2 {
    unsigned char cid[16];
    std::int32_t cardinality;
    char category[32];
    char name[64];
    std::uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

// Only name, vendor, version and sdkVersion are wide; category and subCategories stay char. The
// wider name takes 128 bytes, which moves classFlags from 116 to 180.
struct PClassInfoW {
    unsigned char cid[16];
    std::int32_t cardinality;
    char category[32];
    char16 name[64];
    std::uint32_t classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

// The host reads these records as raw memory, so a size or offset that drifts must stop the build.
// Here 64 + 256 + 128 puts flags at 448.
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448, "layout");
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, name) == 52, "layout");
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, subCategories) == 120 &&
                  offsetof(PClassInfo2, sdkVersion) == 376, "layout");
// From classFlags at 180, subCategories starts at 184 and vendor at 184 + 128 = 312; two 128-byte
// strings later sdkVersion is at 568, and the record ends at 696.
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, classFlags) == 180 &&
                  offsetof(PClassInfoW, vendor) == 312 && offsetof(PClassInfoW, sdkVersion) == 568,
              "layout");

class IPluginFactory : public FUnknown {
public:
    virtual tresult LUMPET_VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;
    virtual std::int32_t LUMPET_VST3_CALL countClasses() = 0;
    virtual tresult LUMPET_VST3_CALL getClassInfo(std::int32_t index, PClassInfo* info) = 0;
    // Both IDs are typed as C strings but point to 16 raw bytes, so they must be compared by
    // length, as Uid::matches does, and not with string functions.
    virtual tresult LUMPET_VST3_CALL createInstance(FIDString cid, FIDString iid, void** object) = 0;

protected:
    ~IPluginFactory() = default;
};
constexpr Uid kIPluginFactoryIid = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

// Each newer factory appends its methods after the older ones, so a pointer to it also works for a
// host that knows just the older form.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult LUMPET_VST3_CALL getClassInfo2(std::int32_t index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};
constexpr Uid kIPluginFactory2Iid = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult LUMPET_VST3_CALL getClassInfoUnicode(std::int32_t index, PClassInfoW* info) = 0;
    virtual tresult LUMPET_VST3_CALL setHostContext(FUnknown* context) = 0;

protected:
    ~IPluginFactory3() = default;
};
constexpr Uid kIPluginFactory3Iid = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

// The module's entry point, GetPluginFactory.
extern "C" {
using GetFactoryProc = IPluginFactory* (LUMPET_VST3_CALL*)();
}

}  // namespace vst3
