// JUCE's VST3, VST2 and LV2 hosting code, for the host-level tests and the
// module benchmark.
//
// The one JUCE library (lumbra::juce) is built without JUCE's plug-in
// hosting, so the two format classes are empty there.  This file compiles
// just their implementation, with hosting switched on (JUCE_PLUGINHOST_VST3
// and JUCE_PLUGINHOST_VST, set for this library and its users), on top of
// that library: nothing of JUCE is compiled twice into a program.
// It repeats the few lines of preparation that JUCE's own module file makes
// before including them.

#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#if ! (JUCE_PLUGINHOST_VST3 && JUCE_PLUGINHOST_VST && JUCE_PLUGINHOST_LV2)
 #error "The hosting code needs JUCE_PLUGINHOST_VST3, JUCE_PLUGINHOST_VST and JUCE_PLUGINHOST_LV2"
#endif

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/utsname.h>
#undef KeyPress

namespace juce
{
namespace
{
    bool arrayContainsPlugin (const OwnedArray<PluginDescription>& list, const PluginDescription& desc)
    {
        for (auto* p : list)
            if (p->isDuplicateOf (desc))
                return true;

        return false;
    }

    template <typename Callback>
    void callOnMessageThread (Callback&& callback)
    {
        if (MessageManager::getInstance()->existsAndIsLockedByCurrentThread())
        {
            callback();
            return;
        }

        WaitableEvent completionEvent;

        MessageManager::callAsync ([&callback, &completionEvent]
                                   {
                                       callback();
                                       completionEvent.signal();
                                   });

        completionEvent.wait();
    }
} // namespace
} // namespace juce

#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_VSTPluginFormat.cpp>
#include <juce_audio_processors/format_types/juce_VST3PluginFormat.cpp>
#include <juce_audio_processors/format_types/juce_LV2PluginFormat.cpp>   // its C libraries: HostLv2Libraries.cpp
