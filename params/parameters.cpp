/*
 * Finds a value's field by using the index, once checked, as the row number in kParameterTable.
 */
#include "params/parameters.h"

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
