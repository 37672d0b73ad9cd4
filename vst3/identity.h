// What the VST3 edition tells a host about itself: its classes (each a
// plug-in of common/plugins.h under a class ID), vendor and category.
// Sessions and presets name a class ID: it never changes.
#pragma once

#include <cstdint>

#include "common/plugins.h"
#include "vst3/interface/base.h"

// Drawn once at random; in the platform's byte order like every ID.
constexpr vst3::Uid kLumpetClassId = vst3::makeUid(0x7E39AC8F, 0xAF682E53, 0xEB0853F4, 0xCAC930C0);
constexpr vst3::Uid kLumpetKeyClassId = vst3::makeUid(0x4C6E04D8, 0x0F19AA32, 0x9C3C6215, 0xE95052EB);

// One entry per plug-in the factory makes, in factory order; everything
// else they share. A keyed one's key is its aux input bus.
struct Vst3Class {
    vst3::Uid id;
    const PluginKind* kind;
};

constexpr Vst3Class kVst3Classes[] = {
    {kLumpetClassId, &kLumpet},
    {kLumpetKeyClassId, &kLumpetKey},
};
constexpr std::int32_t kNumVst3Classes = sizeof kVst3Classes / sizeof kVst3Classes[0];

constexpr const char* kVst3Vendor = "hollowmere";
constexpr const char* kVst3Category = "Audio Module Class";
constexpr const char* kVst3SubCategories = "Fx|Filter";
constexpr const char* kVst3SdkVersion = "VST 3.7";
