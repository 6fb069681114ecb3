// Whatever a host hands over, nothing may crash, hang or write out of
// bounds: parameter values outside 0..1, indexes at the limits, short
// buffers, and thousands of random, cut, bit-flipped and damaged states.

#include "TestSupport.h"

#include <FactoryBank.h>
#include <StateDocument.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace lumbra::test
{

namespace
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    juce::String factoryText()
    {
        return juce::String::fromUTF8 (FactoryBank::data(), (int) FactoryBank::size);
    }

    /** Numbers no host should send, in the forms a damaged text may hold. */
    const char* const nastyNumbers[] = {
        "", " ", "-", "+", ".", "1.2.3", "--1", "+.5e+3", "0x1F", "1e", "1e+", "nan", "-nan", "NaN",
        "inf", "-inf", "infinity", "1e39", "-1e39", "1e308", "1e309", "1e-400", "-0",
        "1e99999999999", "-1e99999999999", "1e-99999999999", "0e99999999999", "1e0000000000000000001",
        "99999999999999999999999999999999999999999", "-2147483648", "2147483648", "4294967296",
        "-9223372036854775808", "18446744073709551616", "\xd9\xa1\xd9\xa2", "&#99999999999;",
        "&#x110000;", "&#0;", "&amp;&lt;", "&unknown;", "&",
    };

    /** One damaged variant of the factory text. */
    juce::String damageText (juce::String text, juce::Random& random)
    {
        switch (random.nextInt (6))
        {
            case 0:   // remove some attributes
            {
                for (int i = random.nextInt (8) + 1; --i >= 0;)
                {
                    const int equals = text.indexOfChar (random.nextInt (text.length()), '=');

                    if (equals < 0)
                        break;

                    const int start = text.substring (0, equals).lastIndexOfChar (' ');
                    const int end = text.indexOfChar (equals + 2, '"');

                    if (start >= 0 && end > equals)
                        text = text.substring (0, start) + text.substring (end + 1);
                }

                return text;
            }

            case 1:   // garble numbers
            {
                for (int i = random.nextInt (6) + 1; --i >= 0;)
                {
                    const int equals = text.indexOfChar (random.nextInt (text.length()), '=');
                    const int end = equals < 0 ? -1 : text.indexOfChar (equals + 2, '"');

                    if (end > equals)
                        text = text.substring (0, equals + 2)
                             + nastyNumbers[random.nextInt ((int) std::size (nastyNumbers))]
                             + text.substring (end);
                }

                return text;
            }

            case 2:   // deep nesting somewhere between elements
            {
                const int depth = random.nextBool() ? random.nextInt (2000) : random.nextInt (20000);
                const int at = text.indexOfChar (random.nextInt (text.length()), '<');
                return text.substring (0, juce::jmax (at, 0)) + juce::String::repeatedString ("<program>", depth)
                     + text.substring (juce::jmax (at, 0));
            }

            case 3:   // cut anywhere
                return text.substring (0, random.nextInt (text.length() + 1));

            case 4:   // foreign and repeated elements
            {
                const int at = text.indexOf ("<program ");
                const juce::String insert = random.nextBool() ? "<preset a=\"1\"><program/></preset>"
                                                              : "<programs><program dry=\"2\"/></programs>";
                return text.substring (0, at) + juce::String::repeatedString (insert, random.nextInt (40))
                     + text.substring (at);
            }

            default:  // replace a character with a random one
            {
                const int at = random.nextInt (text.length());
                return text.substring (0, at) + juce::String::charToString ((juce::juce_wchar) (random.nextInt (0x250) + 1))
                     + text.substring (at + 1);
            }
        }
    }

    /** One damaged variant of a state block. */
    juce::MemoryBlock damageBlock (juce::MemoryBlock block, juce::Random& random)
    {
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        const int size = (int) block.getSize();

        switch (random.nextInt (4))
        {
            case 0:   // flip a few bits anywhere, header included
                for (int i = random.nextInt (8) + 1; --i >= 0;)
                    bytes[random.nextInt (size)] ^= (juce::uint8) (1 << random.nextInt (8));

                return block;

            case 1:   // cut
                block.setSize ((size_t) random.nextInt (size + 1));
                return block;

            case 2:   // another stored length
            {
                const juce::uint32 lengths[] = { 0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                                 (juce::uint32) random.nextInt (size * 2) };
                const auto length = lengths[random.nextInt ((int) std::size (lengths))];

                for (int i = 0; i < 4; ++i)
                    bytes[4 + i] = (juce::uint8) (length >> (8 * i));

                return block;
            }

            default:  // random bytes behind a valid header
            {
                juce::MemoryBlock noise ((size_t) random.nextInt (size + 1));
                random.fillBitsRandomly (noise.getData(), noise.getSize());
                juce::MemoryBlock result (bytes, 8);
                result.append (noise.getData(), noise.getSize());
                return result;
            }
        }
    }
} // namespace

TEST (BadInput, ParameterValuesOutsideTheRange)
{
    const float values[] = { nan, -nan, inf, -inf, 1.0e30f, -1.0e30f, 2.0f, -1.0f, 1.0e-45f,
                             std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest() };

    for (float value : values)
    {
        for (int index = 0; index < 10; ++index)
        {
            auto p = makeProcessor();
            p->setParameter (index, value);

            EXPECT_TRUE (sameBits (p->getParameter (index), value)) << "parameter " << index;
            EXPECT_TRUE (p->getParameterText (index).isNotEmpty());

            auto buffer = makeNoise (2, 256, index);
            process (*p, buffer);

            auto reloaded = makeProcessor();
            loadState (*reloaded, saveState (*p));
            process (*reloaded, buffer);
            EXPECT_EQ (reloaded->getCurrentProgram(), 9);
        }
    }
}

namespace
{
    ::testing::AssertionResult allFinite (const EngineInputs& in)
    {
        const std::pair<const char*, float> fields[] = {
            { "dry", in.dry }, { "wet", in.wet }, { "room size", in.roomSize }, { "pre-delay", in.preDelay },
            { "low shelf left", in.lowLeft }, { "low shelf right", in.lowRight },
            { "high shelf left", in.highLeft }, { "high shelf right", in.highRight },
            { "width", in.width }, { "power", in.power },
        };

        for (const auto& [name, value] : fields)
            if (! std::isfinite (value))
                return ::testing::AssertionFailure() << name << " is " << value;

        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i
                                                         << " is " << buffer.getSample (channel, i);

        return ::testing::AssertionSuccess();
    }
} // namespace

TEST (BadInput, HostileParameterValuesKeepTheEngineFinite)
{
    const float hostileValues[] = { nan, -nan, inf, -inf, 1.0e30f, -1.0e30f,
                                    std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest() };
    constexpr int allAtOnce = 10;

    for (float value : hostileValues)
    {
        for (int index = 1; index <= allAtOnce; ++index)
        {
            SCOPED_TRACE ((index == allAtOnce ? juce::String ("all parameters") : "parameter " + juce::String (index))
                          + " = " + juce::String (value));

            auto p = makeProcessor();

            for (int i = 1; i <= 9; ++i)
                if (i == index || index == allAtOnce)
                    p->setParameter (i, value);

            // The program keeps what the host sent; the engine gets a finite value.
            for (int i = 1; i <= 9; ++i)
                if (i == index || index == allAtOnce)
                    EXPECT_TRUE (sameBits (p->getParameter (i), value));

            EXPECT_TRUE (allFinite (EngineInputs::of (*p->engine)));

            // Three seconds of noise: the plate stays finite, so the reverb
            // goes on sounding.
            bool finite = true;

            for (int block = 0; block < 3 * 44100 / 1024 && finite; ++block)
            {
                auto buffer = makeNoise (2, 1024, block);
                process (*p, buffer);
                finite = allFinite (buffer);
            }

            EXPECT_TRUE (finite);
            EXPECT_TRUE (allFinite (EngineInputs::of (*p->engine)));
        }
    }
}

TEST (BadInput, ParameterValuesAreHeldWhereTheEngineStaysStable)
{
    struct Case
    {
        int index;
        float value;
        float sameAs;   // the value whose mapping the engine gets
    };

    // Values inside the holds map exactly as the formulas give; beyond them
    // the engine gets the mapping of the nearest held value, and a NaN that
    // of 0.
    const Case cases[] = {
        { 1, 4.0f, 4.0f }, { 1, 4.5f, 4.0f }, { 1, 1.0e30f, 4.0f }, { 1, inf, 4.0f }, { 1, -inf, -4.0f }, { 1, nan, 0.0f },
        { 2, 2.0f, 2.0f }, { 2, 16.0f, 4.0f }, { 2, -nan, 0.0f },
        { 3, 1.5f, 1.5f }, { 3, 4.0f, 4.0f }, { 3, inf, 4.0f }, { 3, -0.01f, 0.0f }, { 3, -1.0e30f, 0.0f }, { 3, nan, 0.0f },
        { 4, 3.0f, 3.0f }, { 4, 1.0e30f, 4.0f }, { 4, -inf, -4.0f }, { 4, nan, 0.0f },
        { 5, 3.0f, 3.0f }, { 5, -1.0f, -1.0f }, { 5, 3.5f, 3.0f }, { 5, -1.0e30f, -1.0f }, { 5, nan, 0.0f },
        { 6, inf, 3.0f }, { 6, -2.0f, -1.0f },
        { 7, -1.0f, -1.0f }, { 7, 1.0e30f, 4.0f }, { 7, -inf, -4.0f }, { 7, nan, 0.0f },
        { 9, 0.8f, 0.8f }, { 9, inf, 4.0f }, { 9, -1.0e30f, -4.0f }, { 9, nan, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        auto reference = makeProcessor();
        p->setParameter (c.index, c.value);
        reference->setParameter (c.index, c.sameAs);

        EXPECT_TRUE (EngineInputs::of (*p->engine) == EngineInputs::of (*reference->engine))
            << "parameter " << c.index << " = " << c.value;
    }

    // At the holds the formulas still give their own values.
    auto p = makeProcessor();
    p->setParameter (3, 4.0f);
    EXPECT_NEAR (p->engine->plate.roomSize.load(), 1.0069f, 1.0e-4f);
    p->setParameter (3, -5.0f);
    EXPECT_EQ (p->engine->plate.roomSize.load(), 0.1f);
    p->setParameter (5, 1.0e30f);
    EXPECT_EQ (p->engine->plate.eqLeft.lowShelfGain.load(), 1.5f);
    p->setParameter (6, -1.0e30f);
    EXPECT_EQ (p->engine->plate.eqRight.highShelfGain.load(), -0.5f);
    p->setParameter (8, nan);
    EXPECT_FALSE (p->engine->plate.realStereo.load());
}

TEST (BadInput, IndexesAtTheLimits)
{
    auto p = makeProcessor();
    const auto state = saveState (*p);

    for (int index : { INT_MIN, -1, 10, 11, INT_MAX })
    {
        p->setParameter (index, 0.5f);
        p->setCurrentProgram (index);
        p->changeProgramName (index, "x");

        EXPECT_EQ (p->getParameter (index), 0.0f);
        EXPECT_EQ (p->getParameterDefaultValue (index), 0.0f);
        EXPECT_EQ (p->getParameterName (index), "");
        EXPECT_EQ (p->getParameterText (index), "");
        EXPECT_EQ (p->getProgramName (index), "Invalid");
    }

    EXPECT_EQ (saveState (*p), state);
}

TEST (BadInput, BuffersWithFewerChannelsThanTheLayout)
{
    for (int numChannels : { 1, 0 })
    {
        auto p = makeProcessor();
        const auto input = makeNoise (numChannels, 128, 4);
        auto output = input;
        process (*p, output);
        EXPECT_TRUE (buffersAreIdentical (output, input)) << numChannels << " channel(s)";
    }
}

TEST (BadInput, RandomAndDamagedStates)
{
    auto source = makeProcessor();
    loadText (*source, "<yim curprogram=\"2\"><programs/><midimap><map param=\"3\" controllernumber=\"7\"/>"
                       "<map param=\"9\" controllernumber=\"254\"/></midimap></yim>");
    source->changeProgramName (5, juce::CharPointer_UTF8 ("\xe2\x80\x9cqu\xc3\xb6ted\xe2\x80\x9d & <more>"));

    const juce::MemoryBlock validBlocks[] = { saveState (*source), wrapText (factoryText()) };

    juce::Random random (20240611);
    auto p = makeProcessor();
    auto before = saveState (*p);
    int accepted = 0;

    for (int iteration = 0; iteration < 3000; ++iteration)
    {
        juce::MemoryBlock variant;

        if (iteration % 2 == 0)
            variant = wrapText (damageText (factoryText(), random));
        else
            variant = damageBlock (validBlocks[random.nextInt (2)], random);

        if (iteration % 7 == 0)
            variant = damageBlock (variant, random);

        loadState (*p, variant);
        const auto after = saveState (*p);

        ASSERT_GE (p->getCurrentProgram(), 0);
        ASSERT_LT (p->getCurrentProgram(), 10);

        if (after != before)
            ++accepted;

        // What the processor holds now is a valid document: saving and
        // loading it again must give the same bytes.
        loadState (*p, after);
        ASSERT_EQ (saveState (*p), after) << "iteration " << iteration;
        before = after;

        if (iteration % 100 == 0)
        {
            auto buffer = makeNoise (2, 64, iteration);
            process (*p, buffer);
        }
    }

    EXPECT_GT (accepted, 100) << "the damage should not be refused wholesale";

    // The valid documents themselves round-trip into a new processor.
    for (const auto& block : validBlocks)
    {
        auto first = makeProcessor();
        loadState (*first, block);
        auto second = makeProcessor();
        loadState (*second, saveState (*first));
        EXPECT_EQ (saveState (*second), saveState (*first));
    }
}

} // namespace lumbra::test

namespace lumbra::test
{

/** A state block around raw bytes of text, which need not be UTF-8. */
juce::MemoryBlock wrapBytes (const std::string& text)
{
    juce::MemoryOutputStream block;
    block.writeInt ((int) StateDocument::magicNumber);
    block.writeInt ((int) text.size());
    block.write (text.data(), text.size());
    block.writeByte (0);
    return block.getMemoryBlock();
}

TEST (BadInput, TextThatIsNotUtf8)
{
    // JUCE's parser steps over the bytes a UTF-8 lead byte announces without
    // looking at them; a lead byte without its continuation bytes at the end
    // of the text made it read past the string (found by the state fuzzer).
    // Bytes that form no complete sequence read as Latin-1.
    const auto document = [] (const std::string& name)
    {
        return "<yim curprogram=\"0\"><programs><program programname=\"" + name + "\"/></programs></yim>";
    };

    const std::pair<std::string, juce::String> names[] = {
        { "Caf\xe9 Plate",            juce::CharPointer_UTF8 ("Caf\xc3\xa9 Plate") },
        { "Caf\xc3\xa9 Plate",        juce::CharPointer_UTF8 ("Caf\xc3\xa9 Plate") },
        { "cut \xe2\x80",             juce::CharPointer_UTF8 ("cut \xc3\xa2\xc2\x80") },
        { "lone \x80 byte",           juce::CharPointer_UTF8 ("lone \xc2\x80 byte") },
        { "\xf8\xff",                 juce::CharPointer_UTF8 ("\xc3\xb8\xc3\xbf") },
    };

    for (const auto& [stored, expected] : names)
    {
        SCOPED_TRACE (expected.toStdString());

        auto p = makeProcessor();
        loadState (*p, wrapBytes (document (stored)));
        EXPECT_EQ (p->getProgramName (0), expected);
    }

    // Texts that end inside a character, anywhere in the markup: an
    // unclosed document is refused (program 9 of a new processor stays),
    // a complete one followed by the cut character is read.
    const std::pair<std::string, int> texts[] = {
        { "<yim curprogram=\"3\"><programs>\xf0", 9 },
        { "<yim curprogram=\"3\">\xe2",           9 },
        { "<yim \xf4\x8f\xbf",                    9 },
        { "<yim curprogram=\"3\"/>\xc3",          3 },
    };

    for (const auto& [text, program] : texts)
    {
        auto p = makeProcessor();
        loadState (*p, wrapBytes (text));
        EXPECT_EQ (p->getCurrentProgram(), program) << juce::String::toHexString (text.data(), (int) text.size());
    }
}

TEST (BadInput, ProcessingInstructionsInsideTheDocument)
{
    // JUCE's parser looped for ever on a processing instruction followed by
    // text inside an element (found by the VST3 state fuzzer): such a text is
    // refused, the opening declaration alone is read as always.
    const std::pair<std::string, int> texts[] = {
        { "<yim curprogram=\"3\"><programs><?pi?>0</programs></yim>",            9 },
        { "<yim curprogram=\"3\"><?xml version=\"1.0\"?>text</yim>",            9 },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <yim curprogram=\"3\"/>", 3 },
        { "  <?xml version=\"1.0\"?><yim curprogram=\"3\"/>",                   3 },
    };

    for (const auto& [text, program] : texts)
    {
        SCOPED_TRACE (text);

        auto p = makeProcessor();
        loadState (*p, wrapBytes (text));
        EXPECT_EQ (p->getCurrentProgram(), program);
    }
}

} // namespace lumbra::test
