# The plug-in's identity and format settings, as JUCE's plug-in clients
# present them to hosts.  Both modules are built with exactly these.
#
# Hosts meet them as: the VST3 factory's and classes' names, vendor, version,
# sub-category and class identifiers (derived from the VST2 identity, since
# the VST3 module replaces the VST2 one); the VST2 effect record's unique ID,
# version and category; the MIDI buses and can-do answers; the VST2-style
# header of the VST3 state.

set(LUMBRA_PLUGIN_IDENTITY
    PLUGIN_NAME                 "YIM-Lumbra"
    COMPANY_NAME                "YIM-Wemora"
    # No web address and no e-mail: the VST3 factory reports both empty.
    PLUGIN_MANUFACTURER_CODE    WEMO
    PLUGIN_CODE                 LMB1          # also the VST2 unique ID
    VERSION                     2.3.0         # version code 0x00020300
    IS_SYNTH                    FALSE
    NEEDS_MIDI_INPUT            TRUE
    NEEDS_MIDI_OUTPUT           FALSE
    IS_MIDI_EFFECT              FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE         # keys-required answer 0
    VST_NUM_MIDI_INS            16
    VST_NUM_MIDI_OUTS           0
    VST2_CATEGORY               kPlugCategEffect
    VST3_CATEGORIES             Fx)

# The LV2 plug-in's URI.  Hosts store it in their sessions: it never changes.
set(LUMBRA_LV2_URI "https://yim-wemora.example/lumbra/lv2")

# The project's home page and the product's one-line description, as the LV2
# bundle's metadata gives them (the VST3 factory keeps its empty web address).
set(LUMBRA_PROJECT_HOMEPAGE "https://yim-wemora.example/lumbra")
set(LUMBRA_DESCRIPTION "A stereo plate reverb for digital audio workstations")

# Module settings of JUCE's plug-in clients (and of the modules they use).
# They must reach every file of JUCE's that a plug-in module contains.
set(LUMBRA_PLUGIN_CLIENT_SETTINGS
    # VST3: class identifiers derived from the VST2 identity, a VST2 bank
    # block in the stored state, VST2 banks accepted by the state reader.
    JUCE_VST3_CAN_REPLACE_VST2=1
    # VST3: MIDI controllers, channel pressure and pitch wheel arrive as the
    # hidden "MIDI CC" parameters, in one block of 16 x 130.
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1
    # VST3 parameter IDs are hashes of the processor's parameter identifiers,
    # with the top bit cleared; the bypass parameter gets the parameter count
    # and the program parameter "prst".
    JUCE_FORCE_USE_LEGACY_PARAM_IDS=0
    JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS=1
    JUCE_FORCE_LEGACY_PARAMETER_AUTOMATION_TYPE=0
    # LV2: the plug-in's URI.  Debian's JUCE build helper does not pass the
    # LV2URI argument on, so the client gets it here.
    "JucePlugin_LV2URI=\"${LUMBRA_LV2_URI}\"")

# The SDK version string the VST3 factory reports for both classes.
set(LUMBRA_VST3_SDK_VERSION_STRING "VST 3.6.13")

# File names of the two modules.  The VST3 module is a bundle,
# lumbra-vst3.vst3/Contents/x86_64-linux/lumbra-vst3.so.
set(LUMBRA_VST3_MODULE_NAME lumbra-vst3)
set(LUMBRA_VST2_MODULE_NAME lumbra-vst2)
# The LV2 bundle: lumbra.lv2/ with lumbra.so and its Turtle descriptions.
set(LUMBRA_LV2_BUNDLE_NAME lumbra)
