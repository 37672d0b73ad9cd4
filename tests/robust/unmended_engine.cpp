/*
 * Runs one block of the plain reference model, with its recovery off, on state owned by the
 * caller. Both overloads of unmendedBlock lead to one template that loads the caller's state into
 * a fresh model, processes, and writes the state back. Nothing is kept between calls, so a
 * sequence of blocks is continuous only if the caller passes the same EngineState each time.
 */
#include "tests/robust/unmended_engine.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "tests/support/reference_engine.h"

namespace {

// Paired by position with kModelFields: entry i of both tables must name the same quantity. All
// are doubles, so a swapped pair would still compile and silently mix up state. The copy loops
// take their count from this table, so both must grow together.
constexpr double ChannelState::*kFields[] = {
    &ChannelState::heldNewest, &ChannelState::heldMiddle, &ChannelState::heldOldest,
    &ChannelState::holdSum,    &ChannelState::holdPhase,  &ChannelState::envelope,
    &ChannelState::filterLow,  &ChannelState::filterBand};
constexpr double reference::Channel::*kModelFields[] = {
    &reference::Channel::heldNewest, &reference::Channel::heldMiddle,
    &reference::Channel::heldOldest, &reference::Channel::holdSum,
    &reference::Channel::holdPhase,  &reference::Channel::envelope,
    &reference::Channel::filterLow,  &reference::Channel::filterBand};

// The ramp ends pair up with kModelRamps in the same way.
constexpr double EngineState::*kRamps[] = {&EngineState::freqFrom, &EngineState::freqTo,
                                           &EngineState::resFrom,  &EngineState::resTo,
                                           &EngineState::gainFrom, &EngineState::gainTo};
constexpr double reference::Engine::*kModelRamps[] = {
    &reference::Engine::freqFrom, &reference::Engine::freqTo, &reference::Engine::resFrom,
    &reference::Engine::resTo,    &reference::Engine::gainFrom, &reference::Engine::gainTo};

void copy(const ChannelState& from, reference::Channel& to)
{
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        to.*kModelFields[i] = from.*kFields[i];
    }
    // Copied by name because the tables hold only pointers to double members.
    to.noiseState = from.noiseState;
}

void copy(const reference::Channel& from, ChannelState& to)
{
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        to.*kFields[i] = from.*kModelFields[i];
    }
    to.noiseState = from.noiseState;
}

// The plain reference model, with its recovery turned off, run on the engine's state.
template <typename Sample>
void run(EngineState& s, const ParameterValues& v, float sampleRate, const Sample* const* in,
         Sample* const* out, std::int32_t frames)
{
    reference::Engine model(s.left.noiseState, s.right.noiseState);
    model.mended = false;
    model.sampleRate = sampleRate;
    // Filled by position, so this order must follow the model's own parameter order.
    model.parameters = {v.attack, v.release, v.baseFrq, v.moveFrq, v.baseRes, v.moveRes, v.output};
    copy(s.left, model.left);
    copy(s.right, model.right);
    for (std::size_t i = 0; i < std::size(kRamps); ++i) {
        model.*kModelRamps[i] = s.*kRamps[i];
    }

    // A negative count would give std::copy a reversed range, so it copies nothing then; the model
    // still receives frames as given.
    const std::int32_t n = std::max<std::int32_t>(frames, 0);
    std::copy(in[0], in[0] + n, out[0]);  // the model works in place
    std::copy(in[1], in[1] + n, out[1]);
    if constexpr (std::is_same_v<Sample, float>) {
        model.processFloat(out[0], out[1], frames);
    } else {
        model.processDouble(out[0], out[1], frames);
    }

    // Without this write-back the next block would start again from the old filter, envelope and
    // ramp values.
    copy(model.left, s.left);
    copy(model.right, s.right);
    for (std::size_t i = 0; i < std::size(kRamps); ++i) {
        s.*kRamps[i] = model.*kModelRamps[i];
    }
}

}  // namespace

void unmendedBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                   const float* const* inputs, float* const* outputs, std::int32_t frames)
{
    run(state, values, sampleRate, inputs, outputs, frames);
}

void unmendedBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                   const double* const* inputs, double* const* outputs, std::int32_t frames)
{
    run(state, values, sampleRate, inputs, outputs, frames);
}
