/*
 * Holds the factory bank as one constant string literal and hands out its address, while
 * FactoryBank::size, declared in the header, states how many of its bytes form the document. The
 * literal's terminating zero is not part of the document, so a static check ties the literal's
 * length to size at compile time. Any edit to the text that changes its length stops the build
 * until size is changed to match, including a CRLF turned into LF or a changed indentation.
 * Callers read exactly size bytes from data() and never rely on a terminating zero.
 */
#include "FactoryBank.h"

namespace lumbra
{

namespace
{
    // Line breaks and indentation are part of the shipped bytes; the values
    // are kept exactly as they were first saved (floats widened to double
    // and written with nine significant digits).
    constexpr char factoryBankText[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<yim curprogram=\"9\" version=\"1\">\r\n"
        "  <programs>\r\n"
        "    <program programname=\"Stereo Plate\" dry=\"0.5\" wet=\"0.230000004\"\r\n"
        "      roomsize=\"0.41200003\" predelay=\"0\" lowshelfgain=\"0.89200002\"\r\n"
        "      highshelfgain=\"0.328000009\" stereowidth=\"1\" realstereomode=\"1\"\r\n"
        "      power=\"1\"/>\r\n"
        "    <program programname=\"Short Stereo Plate\" dry=\"0.5\" wet=\"0.32100001\"\r\n"
        "      roomsize=\"0.236000016\" predelay=\"0\" lowshelfgain=\"1\"\r\n"
        "      highshelfgain=\"0.316000015\" stereowidth=\"1\" realstereomode=\"1\"\r\n"
        "      power=\"1\"/>\r\n"
        "    <program programname=\"High Plate\" dry=\"0.504000008\" wet=\"0.245000005\"\r\n"
        "      roomsize=\"0.460000008\" predelay=\"0\" lowshelfgain=\"0.572000027\"\r\n"
        "      highshelfgain=\"1\" stereowidth=\"1\" realstereomode=\"1\"\r\n"
        "      power=\"1\"/>\r\n"
        "    <program programname=\"Long Mono Plate\" dry=\"0.5\" wet=\"0.363000005\"\r\n"
        "      roomsize=\"0.756000042\" predelay=\"0\" lowshelfgain=\"0.968000054\"\r\n"
        "      highshelfgain=\"0.388000011\" stereowidth=\"0\" realstereomode=\"1\"\r\n"
        "      power=\"1\"/>\r\n"
        "    <program programname=\"Big Fx Plate\" dry=\"0.5\" wet=\"0.310000002\"\r\n"
        "      roomsize=\"1\" predelay=\"0\" lowshelfgain=\"1\"\r\n"
        "      highshelfgain=\"1\" stereowidth=\"1\" realstereomode=\"1\"\r\n"
        "      power=\"1\"/>\r\n"
        "    <program programname=\"Air Plate\" dry=\"0.5\" wet=\"0.157000005\"\r\n"
        "      roomsize=\"0.668000042\" predelay=\"0\" lowshelfgain=\"0\"\r\n"
        "      highshelfgain=\"1\" stereowidth=\"1\" realstereomode=\"0\"\r\n"
        "      power=\"1\"/>\r\n"
        "    <program programname=\"Bass Plate\" dry=\"0.5\" wet=\"0.33100003\"\r\n"
        "      roomsize=\"0.604000032\" predelay=\"0\" lowshelfgain=\"1\"\r\n"
        "      highshelfgain=\"0\" stereowidth=\"1\" realstereomode=\"1\"\r\n"
        "      power=\"1\"/>\r\n"
        "    <program programname=\"Mono Air Plate\" dry=\"0.5\" wet=\"0.32100001\"\r\n"
        "      roomsize=\"0.524000049\" predelay=\"0\" lowshelfgain=\"0.504000008\"\r\n"
        "      highshelfgain=\"0.508000016\" stereowidth=\"0\" realstereomode=\"1\"\r\n"
        "      power=\"1\"/>\r\n"
        "    <program programname=\"Short Mono Plate\" dry=\"0.5\" wet=\"0.352000028\"\r\n"
        "      roomsize=\"0.228000015\" predelay=\"0.0720000044\" lowshelfgain=\"0.824000061\"\r\n"
        "      highshelfgain=\"0.064000003\" stereowidth=\"0\" realstereomode=\"1\"\r\n"
        "      power=\"1\"/>\r\n"
        "    <program programname=\"Gentle Plate\" dry=\"0.5\" wet=\"0.266000003\"\r\n"
        "      roomsize=\"0.340000004\" predelay=\"0\" lowshelfgain=\"0.756000042\"\r\n"
        "      highshelfgain=\"0.248000011\" stereowidth=\"1\" realstereomode=\"1\"\r\n"
        "      power=\"1\"/>\r\n"
        "  </programs>\r\n"
        "  <midimap/>\r\n"
        "</yim>";

    // sizeof counts the zero the compiler appends to the literal, so one is subtracted to get the
    // document's own length. Every line ends in \r\n, so saving the text with bare LF endings
    // would shorten it by one byte per line and fail this check.
    static_assert (sizeof (factoryBankText) - 1 == FactoryBank::size,
                   "the factory bank is shipped byte for byte");
} // namespace

// The array has static storage inside an unnamed namespace, so the returned pointer stays valid
// for the whole run and every call gives the same address; the bytes are constant and must only be
// read.
const char* FactoryBank::data() noexcept
{
    // The array decays to a pointer to its first byte; the trailing zero is still in memory, but
    // size leaves it out.
    return factoryBankText;
}

} // namespace lumbra
