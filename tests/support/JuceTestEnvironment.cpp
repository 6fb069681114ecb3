// Every JUCE-based test program runs with JUCE initialised for the whole
// run: its message manager (change broadcasts, timers, hosted plug-ins'
// messages) on the main thread, and its desktop for the tests that open a
// window.  Linked into the test programs as an object file, so that this
// registration is never dropped by the linker.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
    class JuceEnvironment  : public ::testing::Environment
    {
    public:
        void SetUp() override       { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override    { juce.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };

    [[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
} // namespace
