#pragma once

#include <cstddef>

namespace lumbra
{

/** The ten factory programs as the plug-in ships them: one XML document in
    the state format ("yim" with "curprogram" 9, the "programs" and an empty
    "midimap"), kept as text so that it loads through exactly the same path
    as a state handed back by a host. */
struct FactoryBank
{
    /** The document's bytes, UTF-8, without a terminating zero. */
    static const char* data() noexcept;

    /** The number of bytes that data() designates. */
    static constexpr std::size_t size = 2335;
};

} // namespace lumbra
