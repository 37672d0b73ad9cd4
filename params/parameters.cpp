#include "params/parameters.h"

#include "params/display.h"
#include "vst2/interface/aeffect.h"
#include "common/hosttext.h"

void setParameterValue(ParameterValues& values, std::int32_t index, float value)
{
    if (isParameterIndex(index)) {
        values.*kParameterTable[index].field = value;
    }
}

float getParameterValue(const ParameterValues& values, std::int32_t index)
{
    return isParameterIndex(index) ? values.*kParameterTable[index].field : 0.0f;
}

void writeParameterName(std::int32_t index, char* text)
{
    if (isParameterIndex(index)) {
        copyHostText(text, kParameterTable[index].name, kVstMaxParamStrLen);
    }
}

void writeParameterLabel(std::int32_t index, char* text)
{
    if (isParameterIndex(index)) {
        copyHostText(text, "", kVstMaxParamStrLen);
    }
}

void writeParameterDisplay(const ParameterValues& values, std::int32_t index, char* text)
{
    if (isParameterIndex(index)) {
        char display[kDisplayTextSize];
        formatDisplayText(values.*kParameterTable[index].field, display);
        copyHostText(text, display, kVstMaxParamStrLen);
    }
}
