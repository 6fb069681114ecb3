/*  The VST2 bank block, as JUCE's VST3 client reads and writes it when its
    state is to stay loadable by, and from, the VST2 module ("VST3 replaces
    VST2").  FST has no declaration of it.

    A bank block is a 160-byte header followed by the chunk: every integer
    is stored big-endian (the client converts them), and an opaque-chunk
    bank carries its chunk's size at byte 156 and the chunk from byte 160 on.

    JUCE includes this file inside its own namespace Vst2, after declaring
    nothing but "struct AEffect;": the file is self-contained and includes
    nothing from the standard library.
*/

#pragma once

/** Header of an opaque-chunk bank ("CcnK", "FBCh"), followed by its chunk. */
struct fxBank
{
    int chunkMagic;        // "CcnK"
    int byteSize;          // size of the block after this field
    int fxMagic;           // "FBCh" for a bank held as one opaque chunk
    int version;           // format version of the bank block
    int fxID;              // the plug-in's unique ID
    int fxVersion;         // the plug-in's version
    int numPrograms;       // 0 for an opaque chunk
    int currentProgram;    // 0 for an opaque chunk
    char future[124];      // zero

    union
    {
        struct
        {
            int size;      // size of the chunk in bytes
            char chunk[4]; // the chunk; the block goes on past the end of the structure
        } data;
    } content;
};

static_assert (sizeof (int) == 4, "the bank block's integers are 32 bits wide");
static_assert (__builtin_offsetof (fxBank, content.data.size) == 156, "bank block layout");
static_assert (__builtin_offsetof (fxBank, content.data.chunk) == 160, "bank block layout");
