#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace lumbra
{

/** One program of the bank: its name, the raw value of each of the ten
    parameters (by parameter index) and a map from MIDI controller number
    to parameter index (0: none) that is only stored and restored.

    Threads.  The values are read and written by whatever thread the host
    uses for parameters and programs, the audio thread included: after a
    change of sample rate the block loop re-applies the current program
    from them.  So each value is a relaxed atomic: a load or store is the
    single 32-bit move a plain float access would be, without a data race.
    The controller map is written by a state load that may race with a
    state save on another thread, so its entries are relaxed atomics too.
    The name is a juce::String, which cannot be atomic; the audio thread
    never touches it, and YimCore guards it with a lock of its own that only
    the name and state calls take.
*/
struct ProgramRecord
{
    static constexpr int numValues = 10;
    static constexpr int numControllers = 255;

    ProgramRecord() noexcept
    {
        for (auto& value : values)
            value.store (0.0f, std::memory_order_relaxed);

        for (auto& entry : controllerMap)
            entry.store (0, std::memory_order_relaxed);
    }

    ProgramRecord (const ProgramRecord&) = delete;
    ProgramRecord& operator= (const ProgramRecord&) = delete;

    float getValue (int index) const noexcept       { return values[(size_t) index].load (std::memory_order_relaxed); }
    void setValue (int index, float value) noexcept { values[(size_t) index].store (value, std::memory_order_relaxed); }

    int getControllerEntry (int controller) const noexcept             { return controllerMap[(size_t) controller].load (std::memory_order_relaxed); }
    void setControllerEntry (int controller, int parameter) noexcept   { controllerMap[(size_t) controller].store (parameter, std::memory_order_relaxed); }

    juce::String name { "default" };
    std::array<std::atomic<float>, numValues> values;
    std::array<std::atomic<int>, numControllers> controllerMap;
};

} // namespace lumbra
