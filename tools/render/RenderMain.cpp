// lumbra-render: runs an audio file through the plug-in's processor and
// writes the result, for batch work and for listening to the plug-in
// without a host.  See helpText() in CommandLine.cpp for the usage.

#include "AudioFiles.h"
#include "CommandLine.h"
#include "OutputFile.h"
#include "ProcessorSetup.h"
#include "ProgressBar.h"
#include "RenderError.h"
#include "Renderer.h"

#include <YimCore.h>

#include <cstdio>
#include <iostream>

namespace lumbra::render
{

namespace
{
    juce::File fileNamed (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    /** One line on stderr, as every failure is reported too. */
    void report (const char* message)
    {
        std::fprintf (stderr, "lumbra-render: %s\n", message);
    }

    void report (const juce::String& message)
    {
        report (message.toRawUTF8());
    }

    void print (const juce::String& text)
    {
        std::cout << text << std::flush;
    }

    void listSettings (const RenderOptions& options)
    {
        YimCore processor;
        applyOptions (processor, options);

        if (options.listPrograms)
            print (describePrograms (processor));

        if (options.listParameters)
            print (describeParameters (processor));
    }

    void renderFile (const RenderOptions& options)
    {
        const auto inputFile = fileNamed (options.inputPath);
        const auto outputFile = fileNamed (options.outputPath);

        // Everything that can be checked before a byte is written is.
        const auto container = outputContainerFor (outputFile, options.floatOutput);

        YimCore processor;
        applyOptions (processor, options);

        const auto input = openInput (inputFile);

        if (refersToSameFile (inputFile, outputFile))
            throw RenderFailure ("the output " + outputFile.getFullPathName() + " is the input file; choose another name");

        const auto encoding = outputEncodingFor (container, *input, options.floatOutput);
        const double sampleRate = input->sampleRate;

        OutputFile output (outputFile);
        juce::int64 numClippedSamples = 0;

        {
            const auto writer = createWriter (encoding, output.createStream(), sampleRate, outputFile);
            const RenderJob job { *input, inputFile.getFullPathName(), *writer, output, options.tail, ! encoding.isFloat };

            ProgressBar progress (stderr,
                                  ProgressBar::isWanted (stderr, options.quiet, (double) input->lengthInSamples / sampleRate),
                                  input->lengthInSamples + Renderer::fixedTailLength (options.tail, sampleRate));

            Renderer renderer (processor, job, progress);
            renderer.render();
            numClippedSamples = renderer.getNumClippedSamples();
        }   // the writer completes the file's header and trailer as it goes

        output.commit();

        // Not a failure: the file is what was asked for.  But the loss is
        // audible and silent otherwise, and there is a lossless choice.
        if (numClippedSamples > 0)
            report (juce::String (numClippedSamples) + " samples beyond full scale were clipped in the "
                    + juce::String (encoding.bitsPerSample) + "-bit output; --float keeps them");
    }

    int run (const std::vector<juce::String>& arguments)
    {
        const auto options = parseCommandLine (arguments);

        if (options.showHelp)
            print (helpText());
        else if (options.showVersion)
            print ("lumbra-render " LUMBRA_VERSION "\n");
        else if (options.isListing())
            listSettings (options);
        else
            renderFile (options);

        return 0;
    }

} // namespace

} // namespace lumbra::render

int main (int argc, char* argv[])
{
    using namespace lumbra::render;

    std::vector<juce::String> arguments;

    for (int i = 1; i < argc; ++i)
        arguments.push_back (juce::CharPointer_UTF8 (argv[i]));

    try
    {
        return run (arguments);
    }
    catch (const RenderError& error)
    {
        report (error.what());
        return error.exitStatus();
    }
    catch (const std::bad_alloc&)
    {
        report ("out of memory");
        return 1;
    }
}
