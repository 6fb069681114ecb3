// The LV2 libraries that JUCE's LV2 hosting code is built on (lilv, serd,
// sord, sratom), compiled from JUCE's copies for the hosting code.  They
// need a file of their own: JUCE's module file includes them before anything
// else.

#include <juce_audio_processors/juce_audio_processors_lv2_libs.cpp>
