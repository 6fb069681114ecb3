/*
 * Runs two checks before the application starts. answerCommandLine prints the help or version text
 * and returns the exit status, or returns nothing when the program should go on.
 * describeDisplayProblem loads libX11 at run time and opens and closes a display connection as a
 * probe. It returns a message when DISPLAY is unset, the library or its functions are missing, or
 * no server answers.
 */
#include "StartupChecks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <initializer_list>

namespace lumbra::standalone
{

namespace
{
    // Matches by exact, case-sensitive strcmp; an empty list never matches.
    bool isOneOf (const char* argument, std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
            if (std::strcmp (argument, name) == 0)
                return true;

        return false;
    }
} // namespace

const char* helpText()
{
    return "Usage: lumbra-standalone [--help | --version]\n"
           "\n"
           "Runs the Yim-Lumbra plate reverb on the sound card (ALSA, or JACK when a\n"
           "JACK server runs) with its editor in a window; needs an X display.\n"
           "\n"
           "The settings button chooses the audio device, rate and block size, and\n"
           "mutes the input.  Device settings and the reverb's state are kept in\n"
           "~/.config/YIM-Lumbra.settings; closing the window, Ctrl+C, SIGTERM and\n"
           "SIGHUP all save them.  A settings file that cannot be read is moved\n"
           "aside with a .bad suffix and the defaults are used.\n"
           "\n"
           "  --help, -h  print this text\n"
           "  --version   print the version\n"
           "\n"
           "Exit status: 0 done, 1 no display could be opened, 2 the command line\n"
           "could not be read.\n";
}

std::optional<int> answerCommandLine (int argc, const char* const* argv)
{
    // Every argument is scanned for --help or --version before any is rejected, so "foo --version"
    // still prints the version and returns 0.
    for (int i = 1; i < argc; ++i)
    {
        if (isOneOf (argv[i], { "--help", "-h" }))
        {
            std::fputs (helpText(), stdout);
            return 0;
        }

        if (isOneOf (argv[i], { "--version" }))
        {
            // LUMBRA_VERSION must expand to a string literal, because it is joined to the text
            // around it at compile time.
            std::fputs ("lumbra-standalone " LUMBRA_VERSION "\n", stdout);
            return 0;
        }
    }

    // Reached only when no argument was a help or version request; the message names argv[1] even
    // when a later argument is also unknown.
    if (argc > 1)
    {
        std::fprintf (stderr, "lumbra-standalone: unknown argument %s (see --help)\n", argv[1]);
        return 2;
    }

    return std::nullopt;
}

std::optional<std::string> describeDisplayProblem()
{
    const char* display = std::getenv ("DISPLAY");

    // An empty DISPLAY is treated the same as an unset one.
    if (display == nullptr || *display == '\0')
        return std::string ("cannot open the display: DISPLAY is not set (lumbra-standalone needs an X display)");

    // The same library JUCE opens by name; it is not linked.
    void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return std::string ("cannot open the display ") + display + ": the X library libX11.so.6 is not installed";

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));

    std::optional<std::string> problem;

    // Passing nullptr makes XOpenDisplay read DISPLAY itself; the connection is closed at once,
    // since it serves only as a test.
    if (openDisplay == nullptr || closeDisplay == nullptr)
        problem = std::string ("cannot open the display ") + display + ": libX11.so.6 lacks XOpenDisplay";
    else if (auto* connection = openDisplay (nullptr))
        closeDisplay (connection);
    else
        problem = std::string ("cannot open the display ") + display + ": no X server answers there";

    // Kept loaded: JUCE opens it again at once, and libX11 does not expect
    // to be unloaded once a display was opened.
    return problem;
}

} // namespace lumbra::standalone
