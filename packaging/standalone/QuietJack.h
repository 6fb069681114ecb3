#pragma once

namespace lumbra::standalone
{

/** Stops the JACK library from printing its own messages ("Cannot connect
    to server socket", "jack server is not running ...") on stderr.  JUCE
    tries JACK while it lists the devices on every start; without a JACK
    server that fills the terminal of a user who never chose JACK.  Does
    nothing when the JACK library is not installed. */
void quietJackMessages();

} // namespace lumbra::standalone
