// JUCE's audio and MIDI device code (juce_audio_devices) for the stand-alone
// application: ALSA, and JACK when the JACK library is present at run time
// (JUCE opens it by name).  Everything else of JUCE is in the one JUCE
// library, so nothing is compiled twice.
//
// JUCE's module file must be the first thing a translation unit includes.

#include <juce_audio_devices/juce_audio_devices.cpp>
