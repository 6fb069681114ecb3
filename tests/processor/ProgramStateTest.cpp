// Programs, the stored state document and its reader.  Documents are
// written out by hand here, and state blocks wrapped by hand, so that the
// tests read the format as it is defined rather than as the code writes it.

#include "TestSupport.h"

#include <FactoryBank.h>
#include <LogScaled.h>

#include <climits>
#include <cstdlib>
#include <utility>

namespace lumbra::test
{

namespace
{
    // One expected factory record: the program name and parameters 1 to 9 kept as text, so
    // expected values come from the same decimal strings the bank text holds rather than from
    // float literals.
    struct FactoryProgram
    {
        const char* name;
        const char* values[9];   // parameters 1..9 as the factory text stores them
    };

    // Ordered by program index 0 to 9, as the processor reports them; values[k] holds parameter k
    // + 1, since parameter 0 is not part of a program record.
    const FactoryProgram factoryPrograms[10] = {
        { "Stereo Plate",       { "0.5", "0.230000004", "0.41200003", "0", "0.89200002", "0.328000009", "1", "1", "1" } },
        { "Short Stereo Plate", { "0.5", "0.32100001", "0.236000016", "0", "1", "0.316000015", "1", "1", "1" } },
        { "High Plate",         { "0.504000008", "0.245000005", "0.460000008", "0", "0.572000027", "1", "1", "1", "1" } },
        { "Long Mono Plate",    { "0.5", "0.363000005", "0.756000042", "0", "0.968000054", "0.388000011", "0", "1", "1" } },
        { "Big Fx Plate",       { "0.5", "0.310000002", "1", "0", "1", "1", "1", "1", "1" } },
        { "Air Plate",          { "0.5", "0.157000005", "0.668000042", "0", "0", "1", "1", "0", "1" } },
        { "Bass Plate",         { "0.5", "0.33100003", "0.604000032", "0", "1", "0", "1", "1", "1" } },
        { "Mono Air Plate",     { "0.5", "0.32100001", "0.524000049", "0", "0.504000008", "0.508000016", "0", "1", "1" } },
        { "Short Mono Plate",   { "0.5", "0.352000028", "0.228000015", "0.0720000044", "0.824000061", "0.064000003", "0", "1", "1" } },
        { "Gentle Plate",       { "0.5", "0.266000003", "0.340000004", "0", "0.756000042", "0.248000011", "1", "1", "1" } },
    };

    // Attribute names in parameter order 1 to 9, indexed by parameter - 1. Expected documents add
    // attributes in this order, and XmlElement writes them in insertion order, so the order
    // matters for the byte-for-byte comparisons.
    const char* const attributeNames[9] = { "dry", "wet", "roomsize", "predelay", "lowshelfgain",
                                            "highshelfgain", "stereowidth", "realstereomode", "power" };

    // Parses the stored text with strtod and narrows to float, so "0.230000004" becomes the
    // nearest float and EXPECT_EQ can compare exactly. The table is indexed directly: program must
    // be 0..9 and parameter 1..9.
    float factoryValue (int program, int parameter)
    {
        return (float) std::strtod (factoryPrograms[program].values[parameter - 1], nullptr);
    }

    // Turns a saved state block back into XML through JUCE's binary reader; callers dereference
    // the result without a null check, so they rely on saveState producing a block that reader
    // accepts.
    std::unique_ptr<juce::XmlElement> documentOf (YimCore& p)
    {
        const auto state = saveState (p);
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    }

    // Lists the saved controller map as (param, controllernumber) pairs in document order. It is
    // empty when the document has no midimap child; getIntAttribute gives 0 for a missing
    // attribute.
    std::vector<std::pair<int, int>> savedMap (YimCore& p)
    {
        std::vector<std::pair<int, int>> entries;
        const auto document = documentOf (p);

        if (auto* map = document->getChildByName ("midimap"))
            for (auto* entry : map->getChildIterator())
                entries.emplace_back (entry->getIntAttribute ("param"), entry->getIntAttribute ("controllernumber"));

        return entries;
    }

    // Program k carries only wet = 0.05 * (k + 1), every other attribute absent, so parameter 2
    // after a load shows which record became current: k = 3 gives 0.2.
    const char* const programsWithDistinctWet =
        "<programs>"
        "<program wet=\"0.05\"/><program wet=\"0.1\"/><program wet=\"0.15\"/><program wet=\"0.2\"/>"
        "<program wet=\"0.25\"/><program wet=\"0.3\"/><program wet=\"0.35\"/><program wet=\"0.4\"/>"
        "<program wet=\"0.45\"/><program wet=\"0.5\"/>"
        "</programs>";
} // namespace

// Checks the embedded bank text itself (size, header, root attributes, ten programs and an empty
// midimap), then reads every program back through the processor and compares its name and nine
// values.
TEST (Programs, FactoryBank)
{
    // ASSERT stops the test here, so the text is never built from a size that does not match the
    // embedded data.
    ASSERT_EQ (FactoryBank::size, 2335u);
    const auto text = juce::String::fromUTF8 (FactoryBank::data(), (int) FactoryBank::size);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "yim");
    EXPECT_EQ (document->getStringAttribute ("curprogram"), "9");
    EXPECT_EQ (document->getStringAttribute ("version"), "1");
    ASSERT_EQ (document->getNumChildElements(), 2);
    EXPECT_EQ (document->getChildElement (0)->getNumChildElements(), 10);
    EXPECT_EQ (document->getChildElement (1)->getTagName(), "midimap");
    EXPECT_EQ (document->getChildElement (1)->getNumChildElements(), 0);

    auto p = makeProcessor();

    for (int program = 0; program < 10; ++program)
    {
        EXPECT_EQ (p->getProgramName (program), factoryPrograms[program].name);
        p->setCurrentProgram (program);
        EXPECT_EQ (p->getCurrentProgram(), program);
        // Parameter 0 is not stored in program records; after every switch it reads 0.
        EXPECT_EQ (p->getParameter (0), 0.0f);

        for (int parameter = 1; parameter <= 9; ++parameter)
            EXPECT_EQ (p->getParameter (parameter), factoryValue (program, parameter))
                << "program " << program << ", parameter " << parameter;
    }
}

// Program 9 is current after construction. An edit of parameter 2 is kept in program 9's record:
// switching to 3 shows factory values, switching back shows 0.9 again, and the engine's wet gain
// is logScaled(2 * wet), e.g. logScaled(1.8) for 0.9.
TEST (Programs, SwitchingKeepsEditsInTheirProgram)
{
    auto p = makeProcessor();
    p->setParameter (2, 0.9f);
    p->setCurrentProgram (3);
    EXPECT_EQ (p->getParameter (2), factoryValue (3, 2));
    EXPECT_EQ (p->engine->wetLevel.load(), logScaled (2.0f * factoryValue (3, 2)));

    p->setCurrentProgram (9);
    EXPECT_EQ (p->getParameter (2), 0.9f);
    EXPECT_EQ (p->engine->wetLevel.load(), logScaled (1.8f));
}

// Indexes past either end, including INT_MAX and INT_MIN, are ignored by both the switch and the
// rename, and the name getter answers "Invalid"; the saved state and engine inputs are compared
// with those taken before the loop.
TEST (Programs, OutOfRangeIndexesChangeNothing)
{
    auto p = makeProcessor();
    p->setParameter (3, 0.123f);
    const auto state = saveState (*p);
    const auto inputs = EngineInputs::of (*p->engine);

    for (int index : { 10, -1, INT_MAX, INT_MIN })
    {
        p->setCurrentProgram (index);
        p->changeProgramName (index, "ignored");
        EXPECT_EQ (p->getProgramName (index), "Invalid");
    }

    EXPECT_EQ (p->getCurrentProgram(), 9);
    EXPECT_EQ (saveState (*p), state);
    EXPECT_TRUE (EngineInputs::of (*p->engine) == inputs);
}

TEST (Programs, RenamingIsSaved)
{
    auto p = makeProcessor();
    const auto inputs = EngineInputs::of (*p->engine);
    // The name holds &, <, >, double quotes and a two-byte UTF-8 character, so it only comes back
    // equal if the document's escaping and decoding keep every one of them.
    const juce::String name = juce::CharPointer_UTF8 ("Dark & <Plate> \"\xc3\xa9\"");

    p->changeProgramName (3, name);

    EXPECT_EQ (p->getProgramName (3), name);
    EXPECT_EQ (documentOf (*p)->getChildElement (0)->getChildElement (3)->getStringAttribute ("programname"), name);
    // Renaming touches only the record's name; no engine input changes.
    EXPECT_TRUE (EngineInputs::of (*p->engine) == inputs);
}

// The document names only curprogram and a map, so the ten records keep their factory values. The
// expected bytes are built independently with XmlElement and must match the saved block exactly.
TEST (State, DocumentIsWrittenByteForByte)
{
    auto p = makeProcessor();
    loadText (*p, "<yim curprogram=\"9\"><midimap><map param=\"9\" controllernumber=\"200\"/>"
                  "<map param=\"3\" controllernumber=\"7\"/></midimap></yim>");

    juce::XmlElement expected ("yim");
    expected.setAttribute ("curprogram", 9);
    expected.setAttribute ("version", 1);
    auto* programs = expected.createNewChildElement ("programs");

    for (int program = 0; program < 10; ++program)
    {
        auto* element = programs->createNewChildElement ("program");
        element->setAttribute ("programname", factoryPrograms[program].name);

        for (int parameter = 1; parameter <= 9; ++parameter)
            element->setAttribute (attributeNames[parameter - 1], (double) factoryValue (program, parameter));
    }

    // The saved map lists entries by rising controller number, not in the order they were loaded:
    // controller 7 (param 3) comes before controller 200 (param 9), although the loaded document
    // had them the other way round.
    auto* map = expected.createNewChildElement ("midimap");
    auto* first = map->createNewChildElement ("map");
    first->setAttribute ("param", 3);
    first->setAttribute ("controllernumber", 7);
    auto* second = map->createNewChildElement ("map");
    second->setAttribute ("param", 9);
    second->setAttribute ("controllernumber", 200);

    // The saved text is the XML header, one space, then the single-line document; wrapText adds
    // the block framing around it.
    const auto expectedText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                            + expected.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    const auto expectedState = wrapText (expectedText);

    const auto state = saveState (*p);
    EXPECT_EQ (state, expectedState);

    const auto* bytes = static_cast<const juce::uint8*> (state.getData());
    // Guarantees that the eight header bytes and the last byte read below lie inside the block.
    ASSERT_GT (state.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[3], 0x21);
    // Bytes 4 to 7 hold the text length little-endian; it is the block size minus 9, the eight
    // header bytes plus the terminating zero checked next.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) state.getSize() - 9);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);
}

TEST (State, SavedValuesRoundTripExactly)
{
    // Values that stress float-to-text round trips: 1/3, a tiny normal value, the smallest
    // subnormal, a negative value, one near the float maximum, and the largest float below 1. The
    // negative and very large values show that stored values are not clamped.
    const std::pair<int, float> cases[] = {
        { 2, 0.7f }, { 1, 0.1f }, { 3, 1.0f / 3.0f }, { 4, 1.0e-7f }, { 5, 1.4e-45f },
        { 6, -2.5f }, { 7, 3.4e38f }, { 8, 0.0001f }, { 9, 0.999999940f },
    };

    for (const auto& [index, value] : cases)
    {
        auto saved = makeProcessor();
        saved->setParameter (index, value);
        saved->setParameter (0, 0.7f);

        auto loaded = makeProcessor();
        // Moving the loading instance to program 2 first shows that the document's curprogram (9)
        // is applied, not the program current before the load.
        loaded->setCurrentProgram (2);
        loadState (*loaded, saveState (*saved));

        EXPECT_EQ (loaded->getCurrentProgram(), 9);
        // sameBits compares the bit pattern, so a value that only prints the same, or a 0 for -0,
        // would not pass.
        EXPECT_TRUE (sameBits (loaded->getParameter (index), value)) << "parameter " << index << " = " << value;
        EXPECT_EQ (loaded->getParameter (0), 0.0f) << "parameter 0 is not saved";
        EXPECT_EQ (saveState (*loaded), saveState (*saved));
    }
}

// Two fresh instances, one loaded from the other's state, must produce identical output for the
// same seeded noise and save identical state, so loading a default state changes no engine
// setting.
TEST (State, NewProcessorsStateLoadsWithoutAudibleChange)
{
    auto original = makeProcessor();
    auto loaded = makeProcessor();
    loadState (*loaded, saveState (*original));

    auto a = makeNoise (2, 2048, 7);
    auto b = a;
    process (*original, a);
    process (*loaded, b);

    EXPECT_TRUE (buffersAreIdentical (a, b));
    EXPECT_EQ (saveState (*loaded), saveState (*original));
}

TEST (State, CurrentProgramFromTheDocument)
{
    // Program k of the document has wet (k + 1) / 20, so the engine's wet
    // gain shows which program sounds.
    const std::pair<const char*, int> cases[] = {
        { nullptr, 1 },             // absent: program 1
        { "abc", 0 },               // no digits
        { "", 0 },
        { " 7", 7 },
        { "3.9", 3 },
        { "5x", 5 },
        { "-3", 0 },                // outside the bank: program 0, applied
        { "12", 0 },
        { "-2147483648", 0 },
        { "99999999999", 0 },       // wraps to 1215752191
        { "4294967299", 3 },        // wraps to 3
    };

    for (const auto& [attribute, expected] : cases)
    {
        // A null entry stands for a root with no curprogram attribute at all.
        const juce::String rootTag = attribute == nullptr ? "<yim>" : "<yim curprogram=\"" + juce::String (attribute) + "\">";

        auto p = makeProcessor();
        // The instance starts on program 6, which no case expects, so keeping the old program
        // would fail every case.
        p->setCurrentProgram (6);
        loadText (*p, rootTag + programsWithDistinctWet + "</yim>");

        // Expected wet of the expected program: for " 7", 0.05 * 8 = 0.4.
        const float wet = 0.05f * (float) (expected + 1);
        EXPECT_EQ (p->getCurrentProgram(), expected) << (attribute == nullptr ? "(absent)" : attribute);
        EXPECT_NEAR (p->getParameter (2), wet, 1.0e-6f);
        // The engine's wet gain follows the current record's wet, so the program chosen by the
        // attribute is applied to the engine, not only reported.
        EXPECT_EQ (p->engine->wetLevel.load(), logScaled (2.0f * p->getParameter (2)));
        EXPECT_EQ (documentOf (*p)->getIntAttribute ("curprogram"), expected);
    }
}

// A program element with no attributes gets the name "Not Saved" and the default values listed
// below. Parameter 0 is not in the document, so the 0.7 set before the load remains.
TEST (State, MissingAttributesTakeTheirDefaults)
{
    auto p = makeProcessor();
    p->setCurrentProgram (0);
    p->setParameter (0, 0.7f);
    loadText (*p, "<yim curprogram=\"0\"><programs><program/></programs></yim>");

    EXPECT_EQ (p->getProgramName (0), "Not Saved");
    const float defaults[10] = { 0.7f, 0.8f, 0.8f, 0.8f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f };

    for (int parameter = 0; parameter < 10; ++parameter)
        EXPECT_EQ (p->getParameter (parameter), defaults[parameter]) << "parameter " << parameter;

    // Only record 0 is present in the document; record 1 keeps its factory name and values.
    EXPECT_EQ (p->getProgramName (1), "Short Stereo Plate") << "records the document does not reach stay";
}

// Element tag names match regardless of case (YIM, Programs, PROGRAM are read), while attribute
// names must match exactly: "Dry" is ignored and leaves the 0.8 default, and with both DRY and dry
// present, dry is used.
TEST (State, CaseRules)
{
    struct Case
    {
        const char* document;
        float dryOfProgram0;
    };

    const Case cases[] = {
        { "<YIM curprogram=\"0\"><Programs><Program dry=\"0.25\"/></Programs></YIM>", 0.25f },
        { "<yim curprogram=\"0\"><PROGRAMS><PROGRAM dry=\"0.25\"/></PROGRAMS></yim>", 0.25f },
        { "<yim curprogram=\"0\"><programs><program Dry=\"0.25\"/></programs></yim>", 0.8f },
        { "<yim curprogram=\"0\"><programs><program DRY=\"0.25\" dry=\"0.125\"/></programs></yim>", 0.125f },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        loadText (*p, c.document);
        EXPECT_EQ (p->getCurrentProgram(), 0) << c.document;
        EXPECT_EQ (p->getParameter (1), c.dryOfProgram0) << c.document;
    }

    auto p = makeProcessor();
    loadText (*p, "<yim CurProgram=\"4\"><MidiMap><map param=\"2\" controllernumber=\"9\"/></MidiMap></yim>");
    // CurProgram is not curprogram, so the attribute counts as absent and program 1 is chosen,
    // while the MidiMap element is still read because its tag matches regardless of case.
    EXPECT_EQ (p->getCurrentProgram(), 1) << "an attribute name in another case is absent";
    EXPECT_EQ (savedMap (*p), (std::vector<std::pair<int, int>> { { 2, 9 } }));
}

// Records are filled from program elements in order, skipping other elements, text and comments,
// so the foreign preset between P1 and P2 takes no slot; of twelve program elements only the first
// ten are used.
TEST (State, OnlyProgramElementsUseUpRecords)
{
    juce::String programs;

    for (int k = 0; k < 12; ++k)
    {
        programs << "<program programname=\"P" << k << "\"/>";

        if (k == 1)
            programs << "<preset programname=\"foreign\"/>text<!-- a comment -->";
    }

    auto p = makeProcessor();
    loadText (*p, "<yim><programs>" + programs + "</programs></yim>");

    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (p->getProgramName (k), "P" + juce::String (k));

    EXPECT_EQ (p->getCurrentProgram(), 1);
}

// Programs are read only when the programs element is the root's first child. Here midimap comes
// first, so record 0 keeps its factory name and values while the map is still loaded.
TEST (State, OnlyAFirstProgramsChildHoldsPrograms)
{
    auto p = makeProcessor();
    loadText (*p, "<yim curprogram=\"0\"><midimap><map param=\"3\" controllernumber=\"7\"/></midimap>"
                  "<programs><program programname=\"X\"/></programs></yim>");

    EXPECT_EQ (p->getProgramName (0), "Stereo Plate");
    EXPECT_EQ (p->getParameter (2), factoryValue (0, 2));
    EXPECT_EQ (savedMap (*p), (std::vector<std::pair<int, int>> { { 3, 7 } }));
}

// Entries with controller 0, 255, -7 or no controller are dropped, and a child's tag is not
// checked, since the entry element's (2, 254) is kept. Controller 1 ends with no entry, and only
// the first midimap element is read, so controller 20 stays empty. Every record is checked for the
// same map over controllers 0 to 254.
TEST (State, ControllerMap)
{
    auto p = makeProcessor();
    loadText (*p, "<yim><programs/><midimap>"
                  "<map param=\"5\" controllernumber=\"0\"/>"
                  "<map param=\"5\" controllernumber=\"255\"/>"
                  "<map param=\"5\" controllernumber=\"-7\"/>"
                  "<map param=\"5\"/>"
                  "<map param=\"3\" controllernumber=\"7\"/>"
                  "<entry param=\"2\" controllernumber=\"254\"/>"
                  "<map param=\"6\" controllernumber=\"1\"/>"
                  "<map controllernumber=\"1\"/>"
                  "</midimap><midimap><map param=\"4\" controllernumber=\"20\"/></midimap></yim>");

    for (const auto& record : p->programBank)
    {
        for (int controller = 0; controller < 255; ++controller)
        {
            const int expected = controller == 7 ? 3 : controller == 254 ? 2 : 0;
            EXPECT_EQ (record.getControllerEntry (controller), expected) << "controller " << controller;
        }
    }

    EXPECT_EQ (savedMap (*p), (std::vector<std::pair<int, int>> { { 3, 7 }, { 2, 254 } }));
}

// Each refused block must leave the current program, the saved state and the engine inputs exactly
// as they were before the load.
TEST (State, RefusedDataChangesNothing)
{
    auto withLength = [] (juce::uint32 length)
    {
        auto block = wrapText ("<yim curprogram=\"0\"/>");
        // Rewrites the four length bytes little-endian, the same field the byte-for-byte test
        // reads.
        static_cast<juce::uint8*> (block.getData())[4] = (juce::uint8) length;
        static_cast<juce::uint8*> (block.getData())[5] = (juce::uint8) (length >> 8);
        static_cast<juce::uint8*> (block.getData())[6] = (juce::uint8) (length >> 16);
        static_cast<juce::uint8*> (block.getData())[7] = (juce::uint8) (length >> 24);
        return block;
    };

    auto firstBytes = [] (const juce::MemoryBlock& block, size_t count)
    {
        return juce::MemoryBlock (block.getData(), count);
    };

    juce::String manyOpenings;

    // 1100 empty elements, enough that the "too much markup" case below is refused.
    for (int i = 0; i < 1100; ++i)
        manyOpenings << "<a/>";

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "eight bytes", firstBytes (wrapText ("<yim curprogram=\"0\"/>"), 8) },
        { "no magic number", [] { auto b = wrapText ("<yim curprogram=\"0\"/>"); static_cast<char*> (b.getData())[0] = 0x57; return b; }() },
        { "length 0", withLength (0) },
        { "negative length", withLength (0xFFFFFFFFu) },
        { "not XML", wrapText ("curprogram=0") },
        { "unbalanced", wrapText ("<yim curprogram=\"0\"><programs>") },
        { "another root", wrapText ("<yam curprogram=\"0\"/>") },
        { "document type", wrapText ("<!DOCTYPE yim [<!ENTITY a \"&xa;\">]><yim curprogram=\"0\" x=\"&a;\"/>") },
        { "too much markup", wrapText ("<yim curprogram=\"0\">" + manyOpenings + "</yim>") },
    };

    for (const auto& [name, block] : cases)
    {
        auto p = makeProcessor();
        p->setCurrentProgram (4);
        p->setParameter (2, 0.6f);
        const auto state = saveState (*p);
        const auto inputs = EngineInputs::of (*p->engine);

        loadState (*p, block);

        EXPECT_EQ (p->getCurrentProgram(), 4) << name;
        EXPECT_EQ (saveState (*p), state) << name;
        EXPECT_TRUE (EngineInputs::of (*p->engine) == inputs) << name;
    }

    auto p = makeProcessor();
    // A null pointer with a nonzero size is refused and leaves the construction-time program 9
    // current.
    p->setStateInformation (nullptr, 100);
    EXPECT_EQ (p->getCurrentProgram(), 9);
}

// Shows that the text read is bounded both by the stored length and by the block's real size.
TEST (State, StoredLengthAndBlockSizeLimitTheText)
{
    const juce::String text = "<yim curprogram=\"3\"/>";

    // A stored length beyond the block reads what the block has.
    auto longer = wrapText (text);
    // Setting byte 5 adds 0x40 << 8 to the stored length: the 21-character text then claims 16405
    // bytes. Dropping the last byte also removes the terminating zero, yet the whole text is still
    // read and program 3 is applied.
    static_cast<juce::uint8*> (longer.getData())[5] = 0x40;
    longer.setSize (longer.getSize() - 1);

    // A stored length inside the text cuts it; what is left does not parse.
    auto shorter = wrapText (text);
    // A stored length of 20 cuts off the closing '>', so the text no longer parses and program 5
    // stays current.
    static_cast<juce::uint8*> (shorter.getData())[4] = (juce::uint8) (text.length() - 1);

    auto p = makeProcessor();
    loadState (*p, longer);
    EXPECT_EQ (p->getCurrentProgram(), 3);

    p->setCurrentProgram (5);
    loadState (*p, shorter);
    EXPECT_EQ (p->getCurrentProgram(), 5);
}

//==============================================================================
TEST (Programs, ReapplyingAfterARateChangeWritesNoRecord)
{
    // The host switches programs on another thread while the audio thread
    // applies the current program again after a change of rate.  Played
    // here in one order a race can take: the switch lands between two of
    // the re-application's steps, should they go through setParameter().
    struct SwitchingCore  : public YimCore
    {
        // -1 means no switch is pending. std::exchange clears it before setCurrentProgram runs, so
        // exactly one switch happens even if the switch itself calls setParameter(2).
        int switchTo = -1;

        void setParameter (int index, float value) override
        {
            if (index == 2 && switchTo >= 0)
                setCurrentProgram (std::exchange (switchTo, -1));

            YimCore::setParameter (index, value);
        }
    };

    SwitchingCore p;
    // Program 3 is current at 44100 Hz before the switch is armed; the change to 48000 Hz followed
    // by processing makes the audio thread apply the current program again.
    p.setRateAndBufferSizeDetails (44100.0, 64);
    p.setCurrentProgram (3);   // "Long Mono Plate"
    p.switchTo = 4;            // "Big Fx Plate"

    p.setRateAndBufferSizeDetails (48000.0, 64);
    auto buffer = makeNoise (2, 64, 9);
    process (p, buffer);

    // No record may change: the re-application must not write program 3's values into program 4's
    // record, nor the other way round.
    for (int program = 0; program < 10; ++program)
        for (int parameter = 1; parameter <= 9; ++parameter)
            EXPECT_EQ (p.programBank[(size_t) program].getValue (parameter), factoryValue (program, parameter))
                << "program " << program << ", parameter " << parameter;

    // The current program's values are in force again in the new engine.
    auto expected = makeProcessor (48000.0);
    // Whichever program ended up current, the engine must match a fresh engine prepared at 48000
    // Hz with that program.
    expected->setCurrentProgram (p.getCurrentProgram());
    expected->prepareToPlay (48000.0, 64);
    EXPECT_TRUE (EngineInputs::of (*p.engine) == EngineInputs::of (*expected->engine));
}

//==============================================================================
namespace
{
    // Wraps the getter, which fills a caller-supplied block, into a returned MemoryBlock.
    juce::MemoryBlock saveCurrentProgram (YimCore& p)
    {
        juce::MemoryBlock block;
        p.getCurrentProgramStateInformation (block);
        return block;
    }

    // The size is narrowed to int to match the setter's parameter.
    void loadCurrentProgram (YimCore& p, const juce::MemoryBlock& block)
    {
        p.setCurrentProgramStateInformation (block.getData(), (int) block.getSize());
    }
} // namespace

// The per-program state is a yim root with version but no curprogram, holding a single program
// child with the name and the nine values; the edited parameter 3 appears as 0.25, the rest as
// factory values.
TEST (ProgramState, HoldsTheCurrentProgramAlone)
{
    auto p = makeProcessor();
    p->setCurrentProgram (5);
    p->setParameter (3, 0.25f);
    p->changeProgramName (5, juce::CharPointer_UTF8 ("Caf\xc3\xa9 <Plate>"));

    juce::XmlElement expected ("yim");
    expected.setAttribute ("version", 1);
    auto* element = expected.createNewChildElement ("program");
    element->setAttribute ("programname", juce::CharPointer_UTF8 ("Caf\xc3\xa9 <Plate>"));

    for (int parameter = 1; parameter <= 9; ++parameter)
        element->setAttribute (attributeNames[parameter - 1], parameter == 3 ? 0.25 : (double) factoryValue (5, parameter));

    const auto expectedText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                            + expected.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());

    EXPECT_EQ (saveCurrentProgram (*p), wrapText (expectedText));
}

TEST (ProgramState, LoadsIntoTheCurrentProgramOnly)
{
    // A program saved from program 3 of one instance ...
    auto source = makeProcessor();
    source->setCurrentProgram (3);
    source->setParameter (3, 0.125f);
    source->setParameter (7, 0.5f);
    source->changeProgramName (3, "Saved");
    const auto program = saveCurrentProgram (*source);

    // ... loaded onto program 5 of another, whose program 7 was edited and
    // whose controller map holds an entry.
    auto target = makeProcessor();
    loadText (*target, "<yim curprogram=\"7\"><midimap><map param=\"2\" controllernumber=\"11\"/></midimap></yim>");
    target->setParameter (2, 0.9f);
    target->changeProgramName (7, "Edited");
    target->setCurrentProgram (5);
    // Counting starts here, so changes made while setting up the target are not counted.
    ChangeCounter changes (*target);

    loadCurrentProgram (*target, program);

    EXPECT_EQ (target->getCurrentProgram(), 5);
    EXPECT_EQ (target->getProgramName (5), "Saved");

    for (int parameter = 1; parameter <= 9; ++parameter)
        EXPECT_EQ (target->getParameter (parameter), source->getParameter (parameter)) << "parameter " << parameter;

    // The sound is the loaded program's.
    EXPECT_TRUE (EngineInputs::of (*target->engine) == EngineInputs::of (*source->engine));
    // Exactly one change notification is delivered for the load, and the editor's flag is set.
    EXPECT_EQ (changes.takeDelivered(), 1);
    EXPECT_TRUE (target->takeChangeForEditor());

    // Every other program and the map are as they were.
    EXPECT_EQ (target->getProgramName (7), "Edited");
    // Program 7's edit of parameter 2 was made while it was current after the loadText above, and
    // it survives loading into program 5.
    EXPECT_EQ (target->programBank[7].getValue (2), 0.9f);

    for (int other : { 0, 1, 2, 3, 4, 6, 8, 9 })
    {
        EXPECT_EQ (target->getProgramName (other), factoryPrograms[other].name);

        for (int parameter = 1; parameter <= 9; ++parameter)
            EXPECT_EQ (target->programBank[(size_t) other].getValue (parameter), factoryValue (other, parameter))
                << "program " << other << ", parameter " << parameter;
    }

    EXPECT_EQ (savedMap (*target), (std::vector<std::pair<int, int>> { { 2, 11 } }));

    // And the program saves back as it was loaded.
    EXPECT_EQ (saveCurrentProgram (*target), program);
}

// A whole-bank block passed to the per-program setter is loaded as a full state: curprogram 2, the
// renamed program 6 and the edited wet all come back, and the result saves the same as a load
// through the state call.
TEST (ProgramState, TheSetterStillAcceptsAWholeBank)
{
    auto source = makeProcessor();
    source->setCurrentProgram (2);
    source->setParameter (2, 0.7f);
    source->changeProgramName (6, "Six");
    const auto bank = saveState (*source);

    auto viaProgramCall = makeProcessor();
    loadCurrentProgram (*viaProgramCall, bank);
    auto viaStateCall = makeProcessor();
    loadState (*viaStateCall, bank);

    EXPECT_EQ (viaProgramCall->getCurrentProgram(), 2);
    EXPECT_EQ (saveState (*viaProgramCall), saveState (*viaStateCall));
    EXPECT_EQ (saveState (*viaProgramCall), bank);

    // Refused data is refused the same way.
    loadCurrentProgram (*viaProgramCall, wrapText ("<other/>"));
    // A block with another root is refused, leaving the bank state as loaded.
    EXPECT_EQ (saveState (*viaProgramCall), bank);
}

// Attributes missing from a per-program document take the same defaults as in a bank document;
// only wet is given. The loop starts at 1, so expected[0] is not compared, because parameter 0 is
// not part of the program.
TEST (ProgramState, MissingAttributesTakeTheBanksDefaults)
{
    auto p = makeProcessor();
    p->setCurrentProgram (4);
    loadCurrentProgram (*p, wrapText ("<yim version=\"1\"><program wet=\"0.3\"/></yim>"));

    EXPECT_EQ (p->getCurrentProgram(), 4);
    EXPECT_EQ (p->getProgramName (4), "Not Saved");
    const float expected[] = { 0.0f, 0.8f, 0.3f, 0.8f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f };

    for (int parameter = 1; parameter <= 9; ++parameter)
        EXPECT_EQ (p->getParameter (parameter), expected[parameter]) << "parameter " << parameter;
}

//==============================================================================
TEST (State, AnEmptyControllerMapClearsTheMap)
{
    struct Case
    {
        const char* name;
        const char* document;
        // The map is compared after the load, in the order it is saved.
        std::vector<std::pair<int, int>> map;   // (param, controller) as saved afterwards
    };

    // Starting from a map holding (3, 7) and (9, 200): a midimap element, even an empty one or one
    // whose entries are all dropped, replaces the whole map, while a document with no midimap
    // element leaves the map as it was.
    const Case cases[] = {
        { "empty element", "<yim curprogram=\"9\"><programs/><midimap/></yim>", {} },
        { "another entry", "<yim curprogram=\"9\"><programs/><midimap><map param=\"4\" controllernumber=\"20\"/></midimap></yim>",
          { { 4, 20 } } },
        { "only ignored entries", "<yim curprogram=\"9\"><programs/><midimap><map param=\"5\" controllernumber=\"0\"/></midimap></yim>", {} },
        { "no element: the map stays", "<yim curprogram=\"9\"><programs/></yim>", { { 3, 7 }, { 9, 200 } } },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        loadText (*p, "<yim curprogram=\"9\"><midimap><map param=\"9\" controllernumber=\"200\"/>"
                      "<map param=\"3\" controllernumber=\"7\"/></midimap></yim>");
        ASSERT_EQ (savedMap (*p).size(), 2u);

        loadText (*p, c.document);

        EXPECT_EQ (savedMap (*p), c.map) << c.name;

        // Controllers 7, 20 and 200 may legitimately hold entries depending on the case; every
        // other controller in every record must be empty.
        for (const auto& record : p->programBank)
            for (int controller = 0; controller < 255; ++controller)
                if (controller != 20 && controller != 7 && controller != 200)
                    EXPECT_EQ (record.getControllerEntry (controller), 0) << c.name << ", controller " << controller;
    }

    // What a state holds comes back exactly after a load into an instance
    // that had a map.
    auto withoutMap = makeProcessor();
    auto withMap = makeProcessor();
    loadText (*withMap, "<yim curprogram=\"9\"><midimap><map param=\"3\" controllernumber=\"7\"/></midimap></yim>");
    // A fresh instance's state always includes a midimap element, empty here, so loading it clears
    // the map the other instance held, and both then save identical state.
    loadState (*withMap, saveState (*withoutMap));
    EXPECT_EQ (saveState (*withMap), saveState (*withoutMap));
}

} // namespace lumbra::test
