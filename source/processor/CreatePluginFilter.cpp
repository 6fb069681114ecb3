#include "YimCore.h"

// The plug-in's factory function: JUCE's plug-in clients call it once for
// every instance a host creates and own the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new lumbra::YimCore();
}
