/*
 * Turns the argument list into RenderOptions in one left-to-right pass, and holds the number
 * parsing and help text the tool shares. Parser reads each word as an option, the "--" end marker
 * or a file name. An option's value is either attached with '=' or taken from the next argument,
 * and --set and --tail values are checked as soon as they are read. After the pass, checkFileNames
 * decides how many file names the chosen mode allows. Bad values throw RenderFailure; unknown
 * options, misplaced values and wrong counts of file names throw UsageError.
 */
#include "CommandLine.h"

#include "RenderError.h"

#include <charconv>
#include <cmath>

namespace lumbra::render
{

namespace
{
    /** An option as typed: "--tail=auto" is read as "--tail" with "auto". */
    struct OptionWord
    {
        juce::String name;
        std::optional<juce::String> attachedValue;

        static OptionWord from (const juce::String& argument)
        {
            // Splits at the first '=', so "--set=a=b" gives the name "--set" and the value "a=b";
            // "--tail=" gives an empty value that still counts as attached.
            const int equals = argument.indexOfChar ('=');

            if (equals < 0)
                return { argument, std::nullopt };

            return { argument.substring (0, equals), argument.substring (equals + 1) };
        }
    };

    bool isOptionWord (const juce::String& argument)
    {
        // A lone "-" is not an option word, so it is taken as a file name.
        return argument.startsWith ("-") && argument != "-";
    }

    ParameterSetting parseSetting (const juce::String& text)
    {
        const int equals = text.indexOfChar ('=');

        // equals <= 0 refuses both a missing '=' and an empty name such as "=0.5"; the name itself
        // is not checked here.
        if (equals <= 0)
            throw RenderFailure ("--set takes NAME=VALUE, not '" + text + "'");

        const auto parameter = text.substring (0, equals);
        const auto valueText = text.substring (equals + 1);
        const auto value = parseDecimal (valueText);

        if (! value.has_value())
            throw RenderFailure ("the value for " + parameter + " must be a number from 0 to 1, not '" + valueText + "'");

        // Both ends are inclusive: 0 and 1 pass, 1.0001 fails.
        if (*value < 0.0 || *value > 1.0)
            throw RenderFailure ("the value for " + parameter + " must be from 0 to 1, not " + valueText);

        return { parameter, (float) *value };
    }

    TailLength parseTail (const juce::String& text)
    {
        if (text.equalsIgnoreCase ("auto"))
            return { TailLength::Mode::automatic, 0.0 };

        const auto seconds = parseDecimal (text);

        if (! seconds.has_value() || *seconds < 0.0 || *seconds > TailLength::fixedLimitSeconds)
            throw RenderFailure ("--tail takes seconds from 0 to " + juce::String ((int) TailLength::fixedLimitSeconds)
                                 + ", or auto, not '" + text + "'");

        // A tail of 0 returns a default-constructed TailLength rather than a fixed tail of 0
        // seconds.
        if (*seconds == 0.0)
            return {};

        return { TailLength::Mode::fixed, *seconds };
    }

    /** Walks the arguments once, filling in the options. */
    class Parser
    {
    public:
        explicit Parser (const std::vector<juce::String>& argumentsToRead)  : arguments (argumentsToRead) {}

        RenderOptions parse()
        {
            while (next < arguments.size())
            {
                // next is advanced before the word is handled, so valueOf can take the following
                // argument by advancing it once more.
                const auto& argument = arguments[next++];

                // Once "--" has been seen, every later word, even "-q" or a second "--", is a file
                // name.
                if (! optionsEnded && argument == "--")
                    optionsEnded = true;
                else if (! optionsEnded && isOptionWord (argument))
                    readOption (OptionWord::from (argument));
                else
                    fileNames.add (argument);
            }

            checkFileNames();
            return options;
        }

    private:
        void readOption (const OptionWord& word)
        {
            const auto& name = word.name;

            // Repeating a flag sets it again; a repeated --program, --state or --tail keeps the
            // last value, while each --set is appended in order.
            if (name == "--help" || name == "-h")   readFlag (word, options.showHelp);
            else if (name == "--version")           readFlag (word, options.showVersion);
            else if (name == "--list-programs")     readFlag (word, options.listPrograms);
            else if (name == "--list-parameters")   readFlag (word, options.listParameters);
            else if (name == "--float")             readFlag (word, options.floatOutput);
            else if (name == "--quiet" || name == "-q") readFlag (word, options.quiet);
            else if (name == "--program")           options.program = valueOf (word, "a program number or name");
            else if (name == "--set")               options.settings.push_back (parseSetting (valueOf (word, "NAME=VALUE")));
            else if (name == "--state")             options.statePath = valueOf (word, "a state file");
            else if (name == "--tail")              options.tail = parseTail (valueOf (word, "seconds or auto"));
            else throw UsageError ("unknown option " + name + " (see --help)");
        }

        static void readFlag (const OptionWord& word, bool& flag)
        {
            // "--float=yes" is refused rather than read as a value.
            if (word.attachedValue.has_value())
                throw UsageError (word.name + " takes no value");

            flag = true;
        }

        /** The option's value: attached with '=' or the next argument. */
        juce::String valueOf (const OptionWord& word, const juce::String& whatIsExpected)
        {
            if (word.attachedValue.has_value())
                return *word.attachedValue;

            // The next argument is taken even when it looks like an option, so "--state --quiet"
            // uses "--quiet" as the state file's name.
            if (next == arguments.size())
                throw UsageError (word.name + " needs " + whatIsExpected);

            return arguments[next++];
        }

        void checkFileNames()
        {
            // Help and version skip every file-name check, so stray names given beside them are
            // accepted.
            if (options.showHelp || options.showVersion)
                return;

            if (options.isListing())
            {
                if (! fileNames.isEmpty())
                    throw UsageError ("--list-programs and --list-parameters take no file names");

                return;
            }

            // Exactly two names are needed. The first is the input and the second the output,
            // wherever they stood among the options.
            if (fileNames.size() < 2)
                throw UsageError ("needs an input and an output file (see --help)");

            if (fileNames.size() > 2)
                throw UsageError ("takes one input and one output file, not " + juce::String (fileNames.size()) + " file names");

            options.inputPath = fileNames[0];
            options.outputPath = fileNames[1];
        }

        const std::vector<juce::String>& arguments;
        size_t next = 0;
        bool optionsEnded = false;
        juce::StringArray fileNames;
        RenderOptions options;
    };
} // namespace

RenderOptions parseCommandLine (const std::vector<juce::String>& arguments)
{
    return Parser (arguments).parse();
}

std::optional<double> parseDecimal (const juce::String& text)
{
    // Works on text's UTF-8 bytes; a non-ASCII character makes from_chars stop early, and the text
    // is refused.
    const auto utf8 = text.toStdString();
    const char* const begin = utf8.data();
    const char* const end = begin + utf8.size();

    // from_chars takes no sign but '-'; a leading '+' is a number to anyone,
    // but not "+-1".
    const bool hasPlus = begin != end && *begin == '+';
    // "+0.5" is parsed from "0.5"; "+-1" and a lone "+" are refused, and "-0.5" goes to from_chars
    // unchanged.
    const char* const start = hasPlus ? begin + 1 : begin;

    if (start == end || (hasPlus && *start == '-'))
        return std::nullopt;

    double value = 0.0;
    // The general format takes both fixed and exponent forms, such as "5e-1". Leading spaces fail,
    // as from_chars does not skip them.
    const auto [stop, error] = std::from_chars (start, end, value, std::chars_format::general);

    // stop != end refuses trailing text such as "0.5s". isfinite refuses "inf" and "nan", which
    // from_chars accepts, and "1e400" fails as out of range.
    if (error != std::errc() || stop != end || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::String helpText()
{
    // A raw string literal: its line breaks and indentation are printed exactly as written.
    return R"(Usage: lumbra-render IN OUT [options]
       lumbra-render [--state FILE] [--program P] [--set NAME=VALUE]... --list-programs | --list-parameters
       lumbra-render --help | --version

Runs an audio file through the Yim-Lumbra plate reverb, offline.

  IN   a WAV, AIFF or FLAC file, mono or stereo
  OUT  a .wav or .flac file: stereo, at IN's sample rate and bit depth
       (float or 32-bit input gives 32-bit float WAV; FLAC holds 16 or 24
       bits).  Written only when the whole render succeeds.

Options, applied in this order whatever order they are given in:
  --state FILE       load a state saved by the plug-in (its programs and
                     current program)
  --program P        choose program P: its number, 0 to 9, or its name
                     (any case); default: the program the plug-in or the
                     state starts with
  --set NAME=VALUE   set a parameter of the chosen program: NAME is its
                     name (any case; '-' or '_' may stand for a space) or
                     its number, 1 to 9; VALUE its raw value, 0 to 1.
                     May be repeated; later ones win
  --tail SECONDS     render SECONDS (up to 3600) of silence after IN, so
                     that the reverb rings out
  --tail auto        render silence until the last 100 ms of the output
                     stay below -90 dBFS, at most 30 seconds
  --float            write 32-bit float WAV whatever IN holds
  --quiet, -q        no progress bar (it is shown only on a terminal, for
                     inputs longer than 5 seconds)
  --list-programs    print the programs, one "N: Name" a line
  --list-parameters  print the parameters, one "N: name = value" a line
                     (after --state, --program and --set)
  --help, -h         print this text
  --version          print the version

Exit status: 0 done, 1 failed (OUT is left as it was), 2 the command line
could not be read.
)";
}

} // namespace lumbra::render
