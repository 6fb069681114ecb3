/*
 * Works out where the stand-alone application keeps its settings and, before those options reach
 * ApplicationProperties, checks whether the existing file can be parsed. An unreadable file is
 * renamed to the first free ".bad" name, so the defaults saved at exit go into a new file. If the
 * rename fails, saving is switched off instead. Each outcome is reported on stderr.
 */
#include "SettingsFile.h"

#include <cstdio>

namespace lumbra::standalone
{

namespace
{
    void tell (const juce::String& message)
    {
        std::fprintf (stderr, "lumbra-standalone: %s\n", message.toRawUTF8());
    }

    /** "<file>.bad", or "<file>.2.bad" and so on when that is taken: an
        earlier damaged file is never overwritten. */
    juce::File nameForBadCopy (const juce::File& file)
    {
        juce::File badCopy (file.getFullPathName() + ".bad");

        // With "x.bad" and "x.2.bad" already present, the loop tries 2, then 3, and returns
        // "x.3.bad".
        for (int number = 2; badCopy.exists(); ++number)
            badCopy = juce::File (file.getFullPathName() + "." + juce::String (number) + ".bad");

        return badCopy;
    }

    /** Reads the file as JUCE's properties file would, without keeping it. */
    bool isReadable (const juce::PropertiesFile::Options& options)
    {
        auto readOnly = options;
        // Keeps this throwaway instance from saving over the file it is only probing.
        readOnly.doNotSave = true;
        return juce::PropertiesFile (readOnly).isValidFile();
    }
} // namespace

juce::PropertiesFile::Options settingsFileOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    return options;
}

void setAsideUnreadableSettings (juce::PropertiesFile::Options& options)
{
    const auto file = options.getDefaultFile();

    // A missing file has nothing to lose, so only a present and unparsable one is moved.
    if (! file.exists() || isReadable (options))
        return;

    const auto badCopy = nameForBadCopy (file);

    if (file.moveFileTo (badCopy))
    {
        tell ("cannot read the settings in " + file.getFullPathName() + "; moved it to "
              + badCopy.getFullPathName() + " and started with the defaults");
        return;
    }

    // The rename failed, so saving is turned off and the damaged file stays as it is for the user.
    options.doNotSave = true;
    tell ("cannot read the settings in " + file.getFullPathName() + ", nor move it aside; "
          "started with the defaults, which will not be saved over it");
}

} // namespace lumbra::standalone
