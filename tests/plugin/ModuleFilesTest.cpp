// The module files themselves: the libraries they name for the dynamic
// loader and the symbols they export.

#include "PluginTestSupport.h"

#include <elf.h>

#include <set>

namespace lumbra::plugintest
{
namespace
{

/** The dynamic section of a 64-bit ELF shared object, read from its file. */
class ElfDynamicInfo
{
public:
    explicit ElfDynamicInfo (const juce::File& file)
    {
        if (! file.loadFileAsData (image) || image.getSize() < sizeof (Elf64_Ehdr))
            return;

        const auto& header = *at<Elf64_Ehdr> (0);

        if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
            return;

        for (int i = 0; i < header.e_shnum; ++i)
        {
            const auto& section = *at<Elf64_Shdr> (header.e_shoff + (size_t) i * header.e_shentsize);
            const auto& strings = *at<Elf64_Shdr> (header.e_shoff + (size_t) section.sh_link * header.e_shentsize);

            if (section.sh_type == SHT_DYNAMIC)
            {
                for (size_t offset = 0; offset + sizeof (Elf64_Dyn) <= section.sh_size; offset += sizeof (Elf64_Dyn))
                {
                    const auto& entry = *at<Elf64_Dyn> (section.sh_offset + offset);

                    if (entry.d_tag == DT_NEEDED)
                        needed.insert (at<char> (strings.sh_offset + entry.d_un.d_val));
                }
            }
            else if (section.sh_type == SHT_DYNSYM)
            {
                for (size_t offset = 0; offset + sizeof (Elf64_Sym) <= section.sh_size; offset += sizeof (Elf64_Sym))
                {
                    const auto& symbol = *at<Elf64_Sym> (section.sh_offset + offset);
                    const auto binding = ELF64_ST_BIND (symbol.st_info);

                    if (symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
                        exported.insert (at<char> (strings.sh_offset + symbol.st_name));
                }
            }
        }
    }

    std::set<std::string> needed, exported;

private:
    template <typename Type>
    const Type* at (size_t offset) const
    {
        return reinterpret_cast<const Type*> (static_cast<const char*> (image.getData()) + offset);
    }

    juce::MemoryBlock image;
};

/** The names the toolchain adds on its own: the sanitizer runtimes of
    instrumented builds, and the dynamic loader itself, which the VST3 module
    names for the thread-local data of JUCE's VST3 client in some builds. */
std::set<std::string> withoutToolchainNames (std::set<std::string> names)
{
    const auto fromToolchain = [] (const std::string& name)
    {
        for (const auto* prefix : { "libasan", "libubsan", "libtsan", "ld-linux" })
            if (name.rfind (prefix, 0) == 0)
                return true;

        return false;
    };

    for (auto it = names.begin(); it != names.end();)
        it = fromToolchain (*it) ? names.erase (it) : std::next (it);

    return names;
}

TEST (ModuleFiles, LoadTimeLibrariesAndExports)
{
    // What both modules name: FreeType for fonts, ALSA although nothing of it
    // is called, the C and C++ runtimes; and, from Debian's JUCE, the system's
    // zlib, libpng and libjpeg.  No X11 library: JUCE opens those by name.
    const std::set<std::string> expectedLibraries {
        "libfreetype.so.6", "libasound.so.2", "librt.so.1", "libdl.so.2", "libpthread.so.0",
        "libstdc++.so.6", "libm.so.6", "libgcc_s.so.1", "libc.so.6",
        "libz.so.1", "libpng16.so.16", "libjpeg.so.62"
    };

    struct Case
    {
        const char* module;
        juce::File file;
        std::set<std::string> exports;
    };

    const Case cases[] = {
        { "lumbra-vst3", vst3ModuleFile(), { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
        { "lumbra-vst2", vst2ModuleFile(), { "VSTPluginMain", "main" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.module);

        const ElfDynamicInfo info (c.file);
        EXPECT_EQ (withoutToolchainNames (info.needed), expectedLibraries);
        EXPECT_EQ (info.exported, c.exports);
    }
}

} // namespace
} // namespace lumbra::plugintest
