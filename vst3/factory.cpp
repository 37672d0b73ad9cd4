#include "vst3/factory.h"

#include <cstring>

#include "common/hosttext.h"
#include "version/version.h"
#include "vst3/identity.h"
#include "vst3/plugin.h"

namespace {

using namespace vst3;

// The fields every class record has: the ID, the count and the category.
template <class Info>
void describeClass(Info& info)
{
    std::memcpy(info.cid, kLumpetClassId.bytes, sizeof info.cid);
    info.cardinality = kManyInstances;
    copyHostText(info.category, kVst3Category, sizeof info.category - 1);
}

// And those of the two longer records, each in its own kind of character.
template <class Info, std::size_t kLength>
void describeClassFurther(Info& info, const char* name)
{
    describeClass(info);
    copyHostText(info.name, name, kLength - 1);
    info.classFlags = 0;
    copyHostText(info.subCategories, kVst3SubCategories, sizeof info.subCategories - 1);
    copyHostText(info.vendor, kVst3Vendor, kLength - 1);
    copyHostText(info.version, kVersionText, kLength - 1);
    copyHostText(info.sdkVersion, kVst3SdkVersion, kLength - 1);
}

class Factory final : public IPluginFactory3 {
public:
    // Any thread: the factory answers for itself and its two older forms.
    tresult LUMPET_VST3_CALL queryInterface(const char* iid, void** object) override
    {
        if (object == nullptr) {
            return kInvalidArgument;
        }
        const bool known = kFUnknownIid.matches(iid) || kIPluginFactoryIid.matches(iid) ||
                           kIPluginFactory2Iid.matches(iid) || kIPluginFactory3Iid.matches(iid);
        *object = known ? this : nullptr;
        return known ? kResultOk : kNoInterface;
    }
    std::uint32_t LUMPET_VST3_CALL addRef() override { return 1; }
    std::uint32_t LUMPET_VST3_CALL release() override { return 1; }

    tresult LUMPET_VST3_CALL getFactoryInfo(PFactoryInfo* info) override
    {
        if (info == nullptr) {
            return kInvalidArgument;
        }
        copyHostText(info->vendor, kVst3Vendor, sizeof info->vendor - 1);
        copyHostText(info->url, "", sizeof info->url - 1);
        copyHostText(info->email, "", sizeof info->email - 1);
        info->flags = kFactoryUnicode;
        return kResultOk;
    }

    std::int32_t LUMPET_VST3_CALL countClasses() override { return 1; }

    tresult LUMPET_VST3_CALL getClassInfo(std::int32_t index, PClassInfo* info) override
    {
        if (index != 0 || info == nullptr) {
            return kInvalidArgument;
        }
        describeClass(*info);
        copyHostText(info->name, kVst3Name, sizeof info->name - 1);
        return kResultOk;
    }

    // Any thread: an instance of the one class, asked for by any of its interfaces.
    tresult LUMPET_VST3_CALL createInstance(FIDString cid, FIDString iid, void** object) override
    {
        if (object == nullptr) {
            return kInvalidArgument;
        }
        *object = nullptr;
        if (!kLumpetClassId.matches(cid)) {
            return kNoInterface;
        }
        LumpetVst3* instance = LumpetVst3::create();
        if (instance == nullptr) {
            return kOutOfMemory;
        }
        const tresult result = instance->queryInterface(iid, object);
        instance->release();  // the host's reference, if it got one, keeps the instance
        return result;
    }

    tresult LUMPET_VST3_CALL getClassInfo2(std::int32_t index, PClassInfo2* info) override
    {
        if (index != 0 || info == nullptr) {
            return kInvalidArgument;
        }
        describeClassFurther<PClassInfo2, sizeof info->version>(*info, kVst3Name);
        return kResultOk;
    }

    tresult LUMPET_VST3_CALL getClassInfoUnicode(std::int32_t index, PClassInfoW* info) override
    {
        if (index != 0 || info == nullptr) {
            return kInvalidArgument;
        }
        describeClassFurther<PClassInfoW, 64>(*info, kVst3Name);
        return kResultOk;
    }

    tresult LUMPET_VST3_CALL setHostContext(FUnknown* /*context*/) override { return kResultOk; }
};

Factory factory;

}  // namespace

IPluginFactory3& lumpetFactory()
{
    return factory;
}
