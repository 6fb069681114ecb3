#pragma once

// The interface of the MIDI probe, a test build of the VST3 module whose
// processor records every MIDI event that reaches its processBlock.  The
// module exports one function, lumbraProbeTakeMidi, which hands over the
// events recorded since the last call, in the order they arrived.

extern "C"
{
    struct LumbraProbeMidiEvent
    {
        int sampleOffset;
        int numBytes;
        unsigned char bytes[4];
    };

    /** Copies up to capacity events and forgets all; returns how many were recorded. */
    using LumbraProbeTakeMidi = int (LumbraProbeMidiEvent* events, int capacity);
}
