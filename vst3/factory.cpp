/*
 * Describes the classes listed in kVst3Classes to the host and makes instances of them, through
 * one static object that serves every caller. The three record queries look the index up with
 * classAt and fill their shared fields with describeClass, so a class reads the same in whichever
 * record the host asks for. Instances are chosen by class ID instead, the same bytes a record
 * carried in cid.
 */
#include "vst3/factory.h"

#include <cstring>

#include "common/hosttext.h"
#include "version/version.h"
#include "vst3/identity.h"
#include "vst3/plugin.h"

namespace {

using namespace vst3;

// The class at a record index, or null for none.
const Vst3Class* classAt(std::int32_t index)
{
    // With two classes, 0 and 1 give a record; -1 and 2 give null, which the callers answer with
    // kInvalidArgument.
    return index >= 0 && index < kNumVst3Classes ? &kVst3Classes[index] : nullptr;
}

// The fields every class record has: the ID, the count and the category.
template <class Info>
void describeClass(Info& info, const Vst3Class& plugin)
{
    // The ID is raw bytes and may contain zeros, so it is copied whole and not as text.
    std::memcpy(info.cid, plugin.id.bytes, sizeof info.cid);
    info.cardinality = kManyInstances;
    copyHostText(info.category, kVst3Category, sizeof info.category - 1);
}

// And those of the two longer records, each in its own kind of character.
template <class Info, std::size_t kLength>
void describeClassFurther(Info& info, const Vst3Class& plugin)
{
    describeClass(info, plugin);
    // kLength counts characters, not bytes: sizeof on a char16 array of 64 would give 128 and let
    // the copy run past its end.
    copyHostText(info.name, plugin.kind->name, kLength - 1);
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
        // The interfaces form a single inheritance chain, so one pointer serves all four IDs. A
        // null iid matches none of them.
        const bool known = kFUnknownIid.matches(iid) || kIPluginFactoryIid.matches(iid) ||
                           kIPluginFactory2Iid.matches(iid) || kIPluginFactory3Iid.matches(iid);
        *object = known ? this : nullptr;
        return known ? kResultOk : kNoInterface;
    }
    // Constant answers, because the object has static storage: no release by the host may destroy
    // it.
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
        // Tells the host that getClassInfoUnicode offers the records in 16-bit characters.
        info->flags = kFactoryUnicode;
        return kResultOk;
    }

    std::int32_t LUMPET_VST3_CALL countClasses() override { return kNumVst3Classes; }

    tresult LUMPET_VST3_CALL getClassInfo(std::int32_t index, PClassInfo* info) override
    {
        const Vst3Class* plugin = classAt(index);
        if (plugin == nullptr || info == nullptr) {
            return kInvalidArgument;
        }
        describeClass(*info, *plugin);
        copyHostText(info->name, plugin->kind->name, sizeof info->name - 1);
        return kResultOk;
    }

    // Any thread: an instance of a class, asked for by any of its interfaces.
    tresult LUMPET_VST3_CALL createInstance(FIDString cid, FIDString iid, void** object) override
    {
        if (object == nullptr) {
            return kInvalidArgument;
        }
        *object = nullptr;
        const Vst3Class* plugin = nullptr;
        for (const Vst3Class& known : kVst3Classes) {
            // Keeps the first match; a null cid matches nothing and ends in kNoInterface.
            plugin = plugin == nullptr && known.id.matches(cid) ? &known : plugin;
        }
        if (plugin == nullptr) {
            return kNoInterface;
        }
        LumpetVst3* instance = LumpetVst3::create(*plugin->kind);
        if (instance == nullptr) {
            return kOutOfMemory;
        }
        // Must come before the release: the other way round, the instance could be gone before the
        // host holds its reference.
        const tresult result = instance->queryInterface(iid, object);
        instance->release();  // the host's reference, if it got one, keeps the instance
        return result;
    }

    tresult LUMPET_VST3_CALL getClassInfo2(std::int32_t index, PClassInfo2* info) override
    {
        const Vst3Class* plugin = classAt(index);
        if (plugin == nullptr || info == nullptr) {
            return kInvalidArgument;
        }
        // version is a char array, so its size in bytes is also its length; the wide record has to
        // state 64 itself.
        describeClassFurther<PClassInfo2, sizeof info->version>(*info, *plugin);
        return kResultOk;
    }

    tresult LUMPET_VST3_CALL getClassInfoUnicode(std::int32_t index, PClassInfoW* info) override
    {
        const Vst3Class* plugin = classAt(index);
        if (plugin == nullptr || info == nullptr) {
            return kInvalidArgument;
        }
        describeClassFurther<PClassInfoW, 64>(*info, *plugin);
        return kResultOk;
    }

    // The context is neither used nor kept, so no reference is taken on it.
    tresult LUMPET_VST3_CALL setHostContext(FUnknown* /*context*/) override { return kResultOk; }
};

Factory factory;

}  // namespace

IPluginFactory3& lumpetFactory()
{
    return factory;
}
