# Writes one binary file as a C++ source that defines a constant byte array
# and its length, for the resources library:
#
#     cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P WriteByteArray.cmake
#
# The array holds the file's bytes followed by two zero bytes, so text-like
# data can be read as a terminated string; <name>Size is the file's own
# length without them.

foreach(argument INPUT OUTPUT SYMBOL)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "WriteByteArray.cmake needs -D${argument}=...")
    endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR byteCount "${hexLength} / 2")

# Sixteen bytes (32 hex digits) to a line keeps the source readable.
string(REGEX REPLACE "(................................)" "\\1\n    " hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(inputName "${INPUT}" NAME)

file(WRITE "${OUTPUT}"
"// Made from resources/${inputName} by WriteByteArray.cmake; change the file, not this.

#include \"EmbeddedResources.h\"

namespace lumbra
{

const unsigned char ${SYMBOL}[] = {
    ${bytes}0x00,0x00
};

const int ${SYMBOL}Size = ${byteCount};

} // namespace lumbra
")
