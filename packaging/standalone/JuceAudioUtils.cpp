// JUCE's audio utilities (juce_audio_utils: the device selector the
// stand-alone window offers, among others), compiled on top of the one JUCE
// library like JuceAudioDevices.cpp.

#include <juce_audio_utils/juce_audio_utils.cpp>
