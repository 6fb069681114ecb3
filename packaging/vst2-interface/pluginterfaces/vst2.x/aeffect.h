/*  The VST 2.4 interface declarations that JUCE's VST2 client (and, in the
    host-level tests, JUCE's VST2 hosting code) compile against.

    The declarations themselves come from FST (Debian package fst-dev).  FST
    leaves a number of constants without their numbers: it gives them
    placeholder values of 100000 and more, which no host sends.  Built on FST
    alone, the plug-in would answer the tail-size, bypass, keys-required and
    MIDI channel-count requests (among others) at the wrong opcodes, report
    its pins without flags and misname every surround layout.  This header
    moves FST's placeholders out of the way and declares those constants with
    the numbers that hosts use, keeping the type FST gives each of them.

    It also declares the few structures that FST leaves short or guesses
    wrongly, with the layout hosts use (at the end of this file): the speaker
    arrangement with its fixed array of eight speakers (FST leaves the array
    without a size, and code that allocates "sizeof (VstSpeakerArrangement)
    plus the speakers beyond eight", as JUCE's hosting code does, would
    overrun the heap), the pin properties with their reserved tail (a plug-in
    writes the short label's terminating zero into it), the time information
    and the system-exclusive event.

    JUCE includes this file inside its own namespace Vst2; it includes
    nothing from the standard library for that reason.
*/

#pragma once

// FST's names as the VST 2.4 interface has them (struct AEffect and so on).
#define FST2VST 1
#define FST_DONT_DEPRECATE_UNKNOWN 1

// FST's names for the constants it leaves unnumbered, moved aside.
#define audioMasterIdle                        fstUnnumbered_audioMasterIdle
#define audioMasterPinConnected                fstUnnumbered_audioMasterPinConnected
#define audioMasterSetTime                     fstUnnumbered_audioMasterSetTime
#define audioMasterGetNumAutomatableParameters fstUnnumbered_audioMasterGetNumAutomatableParameters
#define audioMasterGetParameterQuantization    fstUnnumbered_audioMasterGetParameterQuantization
#define audioMasterIOChanged                   fstUnnumbered_audioMasterIOChanged
#define audioMasterNeedIdle                    fstUnnumbered_audioMasterNeedIdle
#define audioMasterGetInputLatency             fstUnnumbered_audioMasterGetInputLatency
#define audioMasterGetOutputLatency            fstUnnumbered_audioMasterGetOutputLatency
#define audioMasterGetPreviousPlug             fstUnnumbered_audioMasterGetPreviousPlug
#define audioMasterGetNextPlug                 fstUnnumbered_audioMasterGetNextPlug
#define audioMasterWillReplaceOrAccumulate     fstUnnumbered_audioMasterWillReplaceOrAccumulate
#define audioMasterGetAutomationState          fstUnnumbered_audioMasterGetAutomationState
#define audioMasterOfflineStart                fstUnnumbered_audioMasterOfflineStart
#define audioMasterOfflineRead                 fstUnnumbered_audioMasterOfflineRead
#define audioMasterOfflineWrite                fstUnnumbered_audioMasterOfflineWrite
#define audioMasterOfflineGetCurrentPass       fstUnnumbered_audioMasterOfflineGetCurrentPass
#define audioMasterOfflineGetCurrentMetaPass   fstUnnumbered_audioMasterOfflineGetCurrentMetaPass
#define audioMasterSetOutputSampleRate         fstUnnumbered_audioMasterSetOutputSampleRate
#define audioMasterGetOutputSpeakerArrangement fstUnnumbered_audioMasterGetOutputSpeakerArrangement
#define audioMasterVendorSpecific              fstUnnumbered_audioMasterVendorSpecific
#define audioMasterSetIcon                     fstUnnumbered_audioMasterSetIcon
#define audioMasterGetLanguage                 fstUnnumbered_audioMasterGetLanguage
#define audioMasterOpenWindow                  fstUnnumbered_audioMasterOpenWindow
#define audioMasterCloseWindow                 fstUnnumbered_audioMasterCloseWindow
#define audioMasterGetDirectory                fstUnnumbered_audioMasterGetDirectory
#define audioMasterUpdateDisplay               fstUnnumbered_audioMasterUpdateDisplay
#define audioMasterOpenFileSelector            fstUnnumbered_audioMasterOpenFileSelector
#define audioMasterCloseFileSelector           fstUnnumbered_audioMasterCloseFileSelector
#define audioMasterEditFile                    fstUnnumbered_audioMasterEditFile
#define audioMasterGetChunkFile                fstUnnumbered_audioMasterGetChunkFile
#define audioMasterGetInputSpeakerArrangement  fstUnnumbered_audioMasterGetInputSpeakerArrangement

#define effEditDraw                            fstUnnumbered_effEditDraw
#define effEditMouse                           fstUnnumbered_effEditMouse
#define effEditTop                             fstUnnumbered_effEditTop
#define effEditSleep                           fstUnnumbered_effEditSleep
#define effConnectInput                        fstUnnumbered_effConnectInput
#define effConnectOutput                       fstUnnumbered_effConnectOutput
#define effSetBypass                           fstUnnumbered_effSetBypass
#define effGetTailSize                         fstUnnumbered_effGetTailSize
#define effIdle                                fstUnnumbered_effIdle
#define effKeysRequired                        fstUnnumbered_effKeysRequired
#define effBeginSetProgram                     fstUnnumbered_effBeginSetProgram
#define effEndSetProgram                       fstUnnumbered_effEndSetProgram
#define effGetNumMidiInputChannels             fstUnnumbered_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels            fstUnnumbered_effGetNumMidiOutputChannels

#define kSpeakerArrStereoSurround              fstUnnumbered_kSpeakerArrStereoSurround
#define kSpeakerArrStereoCenter                fstUnnumbered_kSpeakerArrStereoCenter
#define kSpeakerArrStereoSide                  fstUnnumbered_kSpeakerArrStereoSide
#define kSpeakerArrStereoCLfe                  fstUnnumbered_kSpeakerArrStereoCLfe
#define kSpeakerArr30Cine                      fstUnnumbered_kSpeakerArr30Cine
#define kSpeakerArr30Music                     fstUnnumbered_kSpeakerArr30Music
#define kSpeakerArr31Cine                      fstUnnumbered_kSpeakerArr31Cine
#define kSpeakerArr31Music                     fstUnnumbered_kSpeakerArr31Music
#define kSpeakerArr40Cine                      fstUnnumbered_kSpeakerArr40Cine
#define kSpeakerArr40Music                     fstUnnumbered_kSpeakerArr40Music
#define kSpeakerArr41Cine                      fstUnnumbered_kSpeakerArr41Cine
#define kSpeakerArr41Music                     fstUnnumbered_kSpeakerArr41Music
#define kSpeakerArr50                          fstUnnumbered_kSpeakerArr50
#define kSpeakerArr51                          fstUnnumbered_kSpeakerArr51
#define kSpeakerArr60Cine                      fstUnnumbered_kSpeakerArr60Cine
#define kSpeakerArr60Music                     fstUnnumbered_kSpeakerArr60Music
#define kSpeakerArr61Cine                      fstUnnumbered_kSpeakerArr61Cine
#define kSpeakerArr61Music                     fstUnnumbered_kSpeakerArr61Music
#define kSpeakerArr70Cine                      fstUnnumbered_kSpeakerArr70Cine
#define kSpeakerArr70Music                     fstUnnumbered_kSpeakerArr70Music
#define kSpeakerArr71Cine                      fstUnnumbered_kSpeakerArr71Cine
#define kSpeakerArr71Music                     fstUnnumbered_kSpeakerArr71Music
#define kSpeakerArr80Cine                      fstUnnumbered_kSpeakerArr80Cine
#define kSpeakerArr80Music                     fstUnnumbered_kSpeakerArr80Music
#define kSpeakerArr81Cine                      fstUnnumbered_kSpeakerArr81Cine
#define kSpeakerArr81Music                     fstUnnumbered_kSpeakerArr81Music

#define kSpeakerC                              fstUnnumbered_kSpeakerC
#define kSpeakerLfe                            fstUnnumbered_kSpeakerLfe
#define kSpeakerLs                             fstUnnumbered_kSpeakerLs
#define kSpeakerRs                             fstUnnumbered_kSpeakerRs
#define kSpeakerLc                             fstUnnumbered_kSpeakerLc
#define kSpeakerRc                             fstUnnumbered_kSpeakerRc
#define kSpeakerS                              fstUnnumbered_kSpeakerS
#define kSpeakerSl                             fstUnnumbered_kSpeakerSl
#define kSpeakerSr                             fstUnnumbered_kSpeakerSr
#define kSpeakerTm                             fstUnnumbered_kSpeakerTm
#define kSpeakerTfl                            fstUnnumbered_kSpeakerTfl
#define kSpeakerTfc                            fstUnnumbered_kSpeakerTfc
#define kSpeakerTfr                            fstUnnumbered_kSpeakerTfr
#define kSpeakerTrl                            fstUnnumbered_kSpeakerTrl
#define kSpeakerTrc                            fstUnnumbered_kSpeakerTrc
#define kSpeakerTrr                            fstUnnumbered_kSpeakerTrr
#define kSpeakerLfe2                           fstUnnumbered_kSpeakerLfe2
#define kSpeakerUndefined                      fstUnnumbered_kSpeakerUndefined

#define kVstAutomationReading                  fstUnnumbered_kVstAutomationReading
#define kVstAutomationWriting                  fstUnnumbered_kVstAutomationWriting
#define kVstPinIsActive                        fstUnnumbered_kVstPinIsActive
#define kVstPinUseSpeaker                      fstUnnumbered_kVstPinUseSpeaker
#define kVstPinIsStereo                        fstUnnumbered_kVstPinIsStereo

#define kVstSmpte239fps                        fstUnnumbered_kVstSmpte239fps
#define kVstSmpte24fps                         fstUnnumbered_kVstSmpte24fps
#define kVstSmpte249fps                        fstUnnumbered_kVstSmpte249fps
#define kVstSmpte25fps                         fstUnnumbered_kVstSmpte25fps
#define kVstSmpte2997dfps                      fstUnnumbered_kVstSmpte2997dfps
#define kVstSmpte2997fps                       fstUnnumbered_kVstSmpte2997fps
#define kVstSmpte30dfps                        fstUnnumbered_kVstSmpte30dfps
#define kVstSmpte30fps                         fstUnnumbered_kVstSmpte30fps
#define kVstSmpte599fps                        fstUnnumbered_kVstSmpte599fps
#define kVstSmpte60fps                         fstUnnumbered_kVstSmpte60fps
#define kVstSmpteFilm16mm                      fstUnnumbered_kVstSmpteFilm16mm
#define kVstSmpteFilm35mm                      fstUnnumbered_kVstSmpteFilm35mm

#define kVstProcessLevelUser                   fstUnnumbered_kVstProcessLevelUser
#define kVstLangEnglish                        fstUnnumbered_kVstLangEnglish

// FST's guesses at structures that hosts and plug-ins exchange, replaced below.
#define VstSpeakerArrangement                  fstUnsized_VstSpeakerArrangement
#define VstPinProperties                       fstShort_VstPinProperties
#define VstTimeInfo                            fstGuessed_VstTimeInfo
#define VstMidiSysexEvent                      fstGuessed_VstMidiSysexEvent

// FST prints notes to its own developers (#warning) when it sees a GNU
// compiler; it uses __GNUC__ for nothing else once unknown constants are not
// marked deprecated.
#pragma push_macro ("__GNUC__")
#pragma push_macro ("__clang__")
#undef __GNUC__
#undef __clang__

#include <pluginterfaces/fst/fst.h>

#pragma pop_macro ("__clang__")
#pragma pop_macro ("__GNUC__")

#undef audioMasterIdle
#undef audioMasterPinConnected
#undef audioMasterSetTime
#undef audioMasterGetNumAutomatableParameters
#undef audioMasterGetParameterQuantization
#undef audioMasterIOChanged
#undef audioMasterNeedIdle
#undef audioMasterGetInputLatency
#undef audioMasterGetOutputLatency
#undef audioMasterGetPreviousPlug
#undef audioMasterGetNextPlug
#undef audioMasterWillReplaceOrAccumulate
#undef audioMasterGetAutomationState
#undef audioMasterOfflineStart
#undef audioMasterOfflineRead
#undef audioMasterOfflineWrite
#undef audioMasterOfflineGetCurrentPass
#undef audioMasterOfflineGetCurrentMetaPass
#undef audioMasterSetOutputSampleRate
#undef audioMasterGetOutputSpeakerArrangement
#undef audioMasterVendorSpecific
#undef audioMasterSetIcon
#undef audioMasterGetLanguage
#undef audioMasterOpenWindow
#undef audioMasterCloseWindow
#undef audioMasterGetDirectory
#undef audioMasterUpdateDisplay
#undef audioMasterOpenFileSelector
#undef audioMasterCloseFileSelector
#undef audioMasterEditFile
#undef audioMasterGetChunkFile
#undef audioMasterGetInputSpeakerArrangement

#undef effEditDraw
#undef effEditMouse
#undef effEditTop
#undef effEditSleep
#undef effConnectInput
#undef effConnectOutput
#undef effSetBypass
#undef effGetTailSize
#undef effIdle
#undef effKeysRequired
#undef effBeginSetProgram
#undef effEndSetProgram
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels

#undef kSpeakerArrStereoSurround
#undef kSpeakerArrStereoCenter
#undef kSpeakerArrStereoSide
#undef kSpeakerArrStereoCLfe
#undef kSpeakerArr30Cine
#undef kSpeakerArr30Music
#undef kSpeakerArr31Cine
#undef kSpeakerArr31Music
#undef kSpeakerArr40Cine
#undef kSpeakerArr40Music
#undef kSpeakerArr41Cine
#undef kSpeakerArr41Music
#undef kSpeakerArr50
#undef kSpeakerArr51
#undef kSpeakerArr60Cine
#undef kSpeakerArr60Music
#undef kSpeakerArr61Cine
#undef kSpeakerArr61Music
#undef kSpeakerArr70Cine
#undef kSpeakerArr70Music
#undef kSpeakerArr71Cine
#undef kSpeakerArr71Music
#undef kSpeakerArr80Cine
#undef kSpeakerArr80Music
#undef kSpeakerArr81Cine
#undef kSpeakerArr81Music

#undef kSpeakerC
#undef kSpeakerLfe
#undef kSpeakerLs
#undef kSpeakerRs
#undef kSpeakerLc
#undef kSpeakerRc
#undef kSpeakerS
#undef kSpeakerSl
#undef kSpeakerSr
#undef kSpeakerTm
#undef kSpeakerTfl
#undef kSpeakerTfc
#undef kSpeakerTfr
#undef kSpeakerTrl
#undef kSpeakerTrc
#undef kSpeakerTrr
#undef kSpeakerLfe2
#undef kSpeakerUndefined

#undef kVstAutomationReading
#undef kVstAutomationWriting
#undef kVstPinIsActive
#undef kVstPinUseSpeaker
#undef kVstPinIsStereo

#undef kVstSmpte239fps
#undef kVstSmpte24fps
#undef kVstSmpte249fps
#undef kVstSmpte25fps
#undef kVstSmpte2997dfps
#undef kVstSmpte2997fps
#undef kVstSmpte30dfps
#undef kVstSmpte30fps
#undef kVstSmpte599fps
#undef kVstSmpte60fps
#undef kVstSmpteFilm16mm
#undef kVstSmpteFilm35mm

#undef kVstProcessLevelUser
#undef kVstLangEnglish

#undef VstSpeakerArrangement
#undef VstPinProperties
#undef VstTimeInfo
#undef VstMidiSysexEvent

// Each constant keeps the enumeration type FST gives it, so that code which
// stores one in a variable of that type (JUCE does, for host opcodes and
// frame rates) compiles unchanged.
#define LUMBRA_VST2_NUMBERED(name, value) \
    constexpr decltype (fstUnnumbered_##name) name = static_cast<decltype (fstUnnumbered_##name)> (value);

// Requests from the plug-in to the host.
LUMBRA_VST2_NUMBERED (audioMasterIdle,                         3)
LUMBRA_VST2_NUMBERED (audioMasterPinConnected,                 4)
LUMBRA_VST2_NUMBERED (audioMasterSetTime,                      9)
LUMBRA_VST2_NUMBERED (audioMasterGetNumAutomatableParameters, 11)
LUMBRA_VST2_NUMBERED (audioMasterGetParameterQuantization,    12)
LUMBRA_VST2_NUMBERED (audioMasterIOChanged,                   13)
LUMBRA_VST2_NUMBERED (audioMasterNeedIdle,                    14)
LUMBRA_VST2_NUMBERED (audioMasterGetInputLatency,             18)
LUMBRA_VST2_NUMBERED (audioMasterGetOutputLatency,            19)
LUMBRA_VST2_NUMBERED (audioMasterGetPreviousPlug,             20)
LUMBRA_VST2_NUMBERED (audioMasterGetNextPlug,                 21)
LUMBRA_VST2_NUMBERED (audioMasterWillReplaceOrAccumulate,     22)
LUMBRA_VST2_NUMBERED (audioMasterGetAutomationState,          24)
LUMBRA_VST2_NUMBERED (audioMasterOfflineStart,                25)
LUMBRA_VST2_NUMBERED (audioMasterOfflineRead,                 26)
LUMBRA_VST2_NUMBERED (audioMasterOfflineWrite,                27)
LUMBRA_VST2_NUMBERED (audioMasterOfflineGetCurrentPass,       28)
LUMBRA_VST2_NUMBERED (audioMasterOfflineGetCurrentMetaPass,   29)
LUMBRA_VST2_NUMBERED (audioMasterSetOutputSampleRate,         30)
LUMBRA_VST2_NUMBERED (audioMasterGetOutputSpeakerArrangement, 31)
LUMBRA_VST2_NUMBERED (audioMasterVendorSpecific,              35)
LUMBRA_VST2_NUMBERED (audioMasterSetIcon,                     36)
LUMBRA_VST2_NUMBERED (audioMasterGetLanguage,                 38)
LUMBRA_VST2_NUMBERED (audioMasterOpenWindow,                  39)
LUMBRA_VST2_NUMBERED (audioMasterCloseWindow,                 40)
LUMBRA_VST2_NUMBERED (audioMasterGetDirectory,                41)
LUMBRA_VST2_NUMBERED (audioMasterUpdateDisplay,               42)
LUMBRA_VST2_NUMBERED (audioMasterOpenFileSelector,            45)
LUMBRA_VST2_NUMBERED (audioMasterCloseFileSelector,           46)
LUMBRA_VST2_NUMBERED (audioMasterEditFile,                    47)
LUMBRA_VST2_NUMBERED (audioMasterGetChunkFile,                48)
LUMBRA_VST2_NUMBERED (audioMasterGetInputSpeakerArrangement,  49)

// Requests from the host to the plug-in (the dispatcher's opcodes).
LUMBRA_VST2_NUMBERED (effEditDraw,                 16)
LUMBRA_VST2_NUMBERED (effEditMouse,                17)
LUMBRA_VST2_NUMBERED (effEditTop,                  20)
LUMBRA_VST2_NUMBERED (effEditSleep,                21)
LUMBRA_VST2_NUMBERED (effConnectInput,             31)
LUMBRA_VST2_NUMBERED (effConnectOutput,            32)
LUMBRA_VST2_NUMBERED (effSetBypass,                44)
LUMBRA_VST2_NUMBERED (effGetTailSize,              52)
LUMBRA_VST2_NUMBERED (effIdle,                     53)
LUMBRA_VST2_NUMBERED (effKeysRequired,             57)
LUMBRA_VST2_NUMBERED (effBeginSetProgram,          67)
LUMBRA_VST2_NUMBERED (effEndSetProgram,            68)
LUMBRA_VST2_NUMBERED (effGetNumMidiInputChannels,  78)
LUMBRA_VST2_NUMBERED (effGetNumMidiOutputChannels, 79)

// Speaker arrangements, numbered in this order from 2 (after mono 0 and stereo 1).
LUMBRA_VST2_NUMBERED (kSpeakerArrStereoSurround,  2)
LUMBRA_VST2_NUMBERED (kSpeakerArrStereoCenter,    3)
LUMBRA_VST2_NUMBERED (kSpeakerArrStereoSide,      4)
LUMBRA_VST2_NUMBERED (kSpeakerArrStereoCLfe,      5)
LUMBRA_VST2_NUMBERED (kSpeakerArr30Cine,          6)
LUMBRA_VST2_NUMBERED (kSpeakerArr30Music,         7)
LUMBRA_VST2_NUMBERED (kSpeakerArr31Cine,          8)
LUMBRA_VST2_NUMBERED (kSpeakerArr31Music,         9)
LUMBRA_VST2_NUMBERED (kSpeakerArr40Cine,         10)
LUMBRA_VST2_NUMBERED (kSpeakerArr40Music,        11)
LUMBRA_VST2_NUMBERED (kSpeakerArr41Cine,         12)
LUMBRA_VST2_NUMBERED (kSpeakerArr41Music,        13)
LUMBRA_VST2_NUMBERED (kSpeakerArr50,             14)
LUMBRA_VST2_NUMBERED (kSpeakerArr51,             15)
LUMBRA_VST2_NUMBERED (kSpeakerArr60Cine,         16)
LUMBRA_VST2_NUMBERED (kSpeakerArr60Music,        17)
LUMBRA_VST2_NUMBERED (kSpeakerArr61Cine,         18)
LUMBRA_VST2_NUMBERED (kSpeakerArr61Music,        19)
LUMBRA_VST2_NUMBERED (kSpeakerArr70Cine,         20)
LUMBRA_VST2_NUMBERED (kSpeakerArr70Music,        21)
LUMBRA_VST2_NUMBERED (kSpeakerArr71Cine,         22)
LUMBRA_VST2_NUMBERED (kSpeakerArr71Music,        23)
LUMBRA_VST2_NUMBERED (kSpeakerArr80Cine,         24)
LUMBRA_VST2_NUMBERED (kSpeakerArr80Music,        25)
LUMBRA_VST2_NUMBERED (kSpeakerArr81Cine,         26)
LUMBRA_VST2_NUMBERED (kSpeakerArr81Music,        27)

// Speaker types, numbered in this order from 3 (after mono 0, left 1, right 2).
LUMBRA_VST2_NUMBERED (kSpeakerC,     3)
LUMBRA_VST2_NUMBERED (kSpeakerLfe,   4)
LUMBRA_VST2_NUMBERED (kSpeakerLs,    5)
LUMBRA_VST2_NUMBERED (kSpeakerRs,    6)
LUMBRA_VST2_NUMBERED (kSpeakerLc,    7)
LUMBRA_VST2_NUMBERED (kSpeakerRc,    8)
LUMBRA_VST2_NUMBERED (kSpeakerS,     9)
LUMBRA_VST2_NUMBERED (kSpeakerSl,   10)
LUMBRA_VST2_NUMBERED (kSpeakerSr,   11)
LUMBRA_VST2_NUMBERED (kSpeakerTm,   12)
LUMBRA_VST2_NUMBERED (kSpeakerTfl,  13)
LUMBRA_VST2_NUMBERED (kSpeakerTfc,  14)
LUMBRA_VST2_NUMBERED (kSpeakerTfr,  15)
LUMBRA_VST2_NUMBERED (kSpeakerTrl,  16)
LUMBRA_VST2_NUMBERED (kSpeakerTrc,  17)
LUMBRA_VST2_NUMBERED (kSpeakerTrr,  18)
LUMBRA_VST2_NUMBERED (kSpeakerLfe2, 19)

// Time-information flags, pin flags, frame rates, process level, language.
LUMBRA_VST2_NUMBERED (kVstAutomationWriting, 1 << 6)
LUMBRA_VST2_NUMBERED (kVstAutomationReading, 1 << 7)

LUMBRA_VST2_NUMBERED (kVstPinIsActive,   1 << 0)
LUMBRA_VST2_NUMBERED (kVstPinIsStereo,   1 << 1)
LUMBRA_VST2_NUMBERED (kVstPinUseSpeaker, 1 << 2)

LUMBRA_VST2_NUMBERED (kVstSmpte24fps,     0)
LUMBRA_VST2_NUMBERED (kVstSmpte25fps,     1)
LUMBRA_VST2_NUMBERED (kVstSmpte2997fps,   2)
LUMBRA_VST2_NUMBERED (kVstSmpte30fps,     3)
LUMBRA_VST2_NUMBERED (kVstSmpte2997dfps,  4)
LUMBRA_VST2_NUMBERED (kVstSmpte30dfps,    5)
LUMBRA_VST2_NUMBERED (kVstSmpteFilm16mm,  6)
LUMBRA_VST2_NUMBERED (kVstSmpteFilm35mm,  7)
LUMBRA_VST2_NUMBERED (kVstSmpte239fps,   10)
LUMBRA_VST2_NUMBERED (kVstSmpte249fps,   11)
LUMBRA_VST2_NUMBERED (kVstSmpte599fps,   12)
LUMBRA_VST2_NUMBERED (kVstSmpte60fps,    13)

LUMBRA_VST2_NUMBERED (kVstProcessLevelUser, 1)
LUMBRA_VST2_NUMBERED (kVstLangEnglish,      1)

#undef LUMBRA_VST2_NUMBERED

// Outside the range of FST's speaker enumeration, so a plain integer.
constexpr t_fstInt32 kSpeakerUndefined = 0x7fffffff;

//==============================================================================
// The structures that FST leaves short or guesses, as hosts and plug-ins lay
// them out.

/** The speaker arrangement: the arrangement type, the channel count and room
    for eight speakers.  A host that passes more than eight channels
    allocates the extra speakers past the end. */
struct VstSpeakerArrangement
{
    t_fstInt32 type;
    t_fstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

/** A pin's description, which the plug-in writes into the host's structure.
    The reserved bytes at the end matter: a plug-in writes the short label's
    terminating zero just past the label's eight characters. */
struct VstPinProperties
{
    char label[64];
    t_fstInt32 flags;
    t_fstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

/** The host's transport and time information, which the plug-in reads. */
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    t_fstInt32 timeSigNumerator;
    t_fstInt32 timeSigDenominator;
    t_fstInt32 smpteOffset;
    t_fstInt32 smpteFrameRate;
    t_fstInt32 samplesToNextClock;
    t_fstInt32 flags;
};

/** A system-exclusive message among the host's events: the size of the
    message is a 32-bit integer. */
struct VstMidiSysexEvent
{
    t_fstEventType type;
    t_fstInt32 byteSize;
    t_fstInt32 deltaFrames;
    t_fstInt32 flags;
    t_fstInt32 dumpBytes;
    t_fstInt32 resvd0;
    t_fstPtrInt resvd1;
    char* sysexDump;
    t_fstPtrInt resvd2;
};

static_assert (sizeof (void*) == 8, "the layouts below are those of 64-bit hosts");
static_assert (sizeof (VstSpeakerProperties) == 112, "speaker properties as hosts lay them out");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112, "speaker arrangement as hosts lay it out");
static_assert (sizeof (VstPinProperties) == 128, "pin properties as hosts lay them out");
static_assert (sizeof (VstTimeInfo) == 88, "time information as hosts lay it out");
static_assert (sizeof (VstMidiEvent) == 32, "MIDI event as hosts lay it out");
static_assert (sizeof (VstMidiSysexEvent) == 48, "system-exclusive event as hosts lay it out");
