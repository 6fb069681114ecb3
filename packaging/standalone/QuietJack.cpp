#include "QuietJack.h"

#include <dlfcn.h>
#include <initializer_list>

namespace lumbra::standalone
{

namespace
{
    extern "C" void ignoreJackMessage (const char*) {}
}

void quietJackMessages()
{
    // The name JUCE opens, so that both use the one copy of the library in
    // the process and its handlers.  The handle is kept: closing it could
    // unload the library, and JUCE would then load it afresh with the
    // default handlers.
    void* jack = ::dlopen ("libjack.so.0", RTLD_LAZY);

    if (jack == nullptr)
        jack = ::dlopen ("libjack.so", RTLD_LAZY);

    if (jack == nullptr)
        return;

    using SetMessageHandler = void (*) (void (*) (const char*));

    for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
        if (const auto setHandler = reinterpret_cast<SetMessageHandler> (::dlsym (jack, name)))
            setHandler (ignoreJackMessage);
}

} // namespace lumbra::standalone
