// What the VST3 edition tells a host about itself: the class ID and the
// names. Sessions and presets name the class ID: it never changes.
#pragma once

#include "vst3/interface/base.h"

// Drawn once at random; in the platform's byte order like every ID.
constexpr vst3::Uid kLumpetClassId = vst3::makeUid(0x7E39AC8F, 0xAF682E53, 0xEB0853F4, 0xCAC930C0);

constexpr const char* kVst3Name = "Lumpet";
constexpr const char* kVst3Vendor = "hollowmere";
constexpr const char* kVst3Category = "Audio Module Class";
constexpr const char* kVst3SubCategories = "Fx|Filter";
constexpr const char* kVst3SdkVersion = "VST 3.7";
