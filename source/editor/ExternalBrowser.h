#pragma once

#include <string>

namespace lumbra
{

/** Where `program` lies on a search path written like PATH: the first
    "folder/program" that is an executable regular file, or an empty string.

    Only absolute folders are searched.  An empty entry or a relative one
    (".", "bin") names a place inside whatever working folder the host was
    started in; a link in a plug-in must never run a file from there, so
    such entries are passed over.  A program name with a slash in it is
    not searched for at all. */
std::string findProgramOnPath (const std::string& program, const std::string& searchPath);

/** Asks the desktop to open `address` in the user's web browser, by
    starting `xdg-open` (found on PATH as findProgramOnPath finds it, or on
    the system's default path when PATH is unset) with the address as its
    one argument.

    No shell reads the address and nothing else is run in its place.  The
    program starts in a process of its own, detached from the host (the
    host never has to reap it), with a default signal set-up, standard
    input, output and error on /dev/null and no other descriptor of the
    host open, so that it holds none of the host's sockets, pipes or log
    files.  If it cannot start, the child ends with _exit: none of the
    host's exit handlers run in it.

    Returns false when no `xdg-open` was found or no process could be
    started; true means the program was started, not that a browser
    opened.  Message thread; it waits only for the short-lived
    intermediate process. */
bool openInExternalBrowser (const std::string& address);

} // namespace lumbra
