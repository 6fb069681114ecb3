#include "YimComponent.h"

#include <EmbeddedResources.h>
#include <LogScaled.h>
#include <YimCore.h>

#include "EditorPreferences.h"

#include <cmath>

// The plug-in's version, as the plug-in clients report it to hosts; it comes
// with the JUCE library's plug-in settings.
#ifndef JucePlugin_VersionString
 #error "JucePlugin_VersionString must come with lumbra::juce's plug-in settings"
#endif

namespace lumbra
{

namespace
{
    const juce::Identifier indexProperty ("index");

    constexpr juce::uint32 textColour = 0xffc8c8c8;
    constexpr juce::uint32 fillColour = 0xffe6e6e6;

    const char* const supportLinkText = "Support YIM";
    const char* const supportLinkAddress = "https://yim-wemora.example/lumbra";

    // The embedded pictures at 1x, 2x and 3x come through the framework's
    // image cache, so each is decoded once per process.

    ScaledImage getBackgroundImage()
    {
        return ScaledImage::fromMemory (resource_YimComponent_bmp00128_png, resource_YimComponent_bmp00128_pngSize,
                                        resource_editor_background_2x_png, resource_editor_background_2x_pngSize,
                                        resource_editor_background_3x_png, resource_editor_background_3x_pngSize);
    }

    /** The editor's lettering: the embedded typeface at height 13, its
        glyphs drawn at 70 % of their natural width, no extra kerning,
        plain. */
    juce::Font makeEditorFont (const juce::Typeface::Ptr& typeface)
    {
        juce::Font font (typeface);
        font.setHeight (13.0f);
        font.setHorizontalScale (0.7f);
        font.setExtraKerningFactor (0.0f);
        return font;
    }

    /** The parameter index a control carries, if it carries one. */
    bool findParameterIndex (const juce::Component& control, int& index)
    {
        const auto properties = control.getProperties();

        if (! properties.contains (indexProperty))
            return false;

        index = properties[indexProperty];
        return true;
    }

    // The processor offers its parameters through JUCE's index-based calls,
    // which JUCE marks deprecated in favour of parameter objects.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

    float readParameter (YimCore& processor, int index)
    {
        return processor.getParameter (index);
    }

    void writeParameter (YimCore& processor, int index, float value)
    {
        processor.setParameterNotifyingHost (index, value);
    }

    void beginGesture (YimCore& processor, int index)
    {
        processor.beginParameterChangeGesture (index);
    }

    void endGesture (YimCore& processor, int index)
    {
        processor.endParameterChangeGesture (index);
    }

    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace

//==============================================================================
YimComponent::YimComponent (YimCore* ownerFilter)
    : juce::AudioProcessorEditor (ownerFilter)
{
    const auto background = getBackgroundImage();
    const auto greyCap = ScaledImage::fromMemory (resource_YimComponent_bmp00129_png, resource_YimComponent_bmp00129_pngSize,
                                    resource_fader_cap_grey_2x_png, resource_fader_cap_grey_2x_pngSize,
                                    resource_fader_cap_grey_3x_png, resource_fader_cap_grey_3x_pngSize);
    const auto redCap = ScaledImage::fromMemory (resource_YimComponent_bmp00130_png, resource_YimComponent_bmp00130_pngSize,
                                    resource_fader_cap_red_2x_png, resource_fader_cap_red_2x_pngSize,
                                    resource_fader_cap_red_3x_png, resource_fader_cap_red_3x_pngSize);
    const auto lampStrip = ScaledImage::fromMemory (resource_YimComponent_bmp00132_png, resource_YimComponent_bmp00132_pngSize,
                                    resource_lamp_strip_2x_png, resource_lamp_strip_2x_pngSize,
                                    resource_lamp_strip_3x_png, resource_lamp_strip_3x_pngSize);
    const auto aboutImage = ScaledImage::fromMemory (temp2, temp2Size,
                                    resource_about_2x_png, resource_about_2x_pngSize,
                                    resource_about_3x_png, resource_about_3x_pngSize);

    {
        juce::MemoryInputStream fontStream (temp1, (size_t) temp1Size, false);
        customTypeface = new juce::CustomTypeface (fontStream);
    }

    const auto editorFont = makeEditorFont (customTypeface);

    lowShelfSlider    = addSlider (this, 21,  faderTop, ownerFilter, greyCap, 5);
    highShelfSlider   = addSlider (this, 84,  faderTop, ownerFilter, greyCap, 6);
    roomSizeSlider    = addSlider (this, 145, faderTop, ownerFilter, greyCap, 3);
    stereoWidthSlider = addSlider (this, 208, faderTop, ownerFilter, greyCap, 7);
    preDelaySlider    = addSlider (this, 271, faderTop, ownerFilter, greyCap, 4);
    drySlider         = addSlider (this, 358, faderTop, ownerFilter, redCap, 1);
    wetSlider         = addSlider (this, 421, faderTop, ownerFilter, redCap, 2);

    stereoInputButton = addNormalButton (this, 455, lampTop, ownerFilter, lampStrip, 8);
    powerButton       = addNormalButton (this, 540, lampTop, ownerFilter, lampStrip, 9);

    versionLabel = std::make_unique<juce::Label> ("Version Info", juce::String ("V ") + JucePlugin_VersionString);
    versionLabel->setFont (editorFont);
    versionLabel->setBounds (20, 3, 100, 20);
    versionLabel->setColour (juce::Label::textColourId, juce::Colour (textColour));
    addAndMakeVisible (versionLabel.get());

    infoLabel = std::make_unique<juce::Label> ("Info text", juce::String());
    infoLabel->setFont (editorFont);
    infoLabel->setBounds (100, 3, 100, 20);
    infoLabel->setColour (juce::Label::textColourId, juce::Colour (textColour));
    addAndMakeVisible (infoLabel.get());

    supportLink = std::make_unique<SupportLink> (supportLinkText, juce::URL (supportLinkAddress));
    supportLink->setFont (editorFont, false, juce::Justification::centredLeft);
    supportLink->setBounds (334, 322, 100, 20);
    supportLink->setColour (juce::HyperlinkButton::textColourId, juce::Colour (textColour));
    // Only a mouse click opens the page: the link takes no keyboard focus,
    // so the framework's return-key press of a focused button cannot.
    supportLink->setWantsKeyboardFocus (false);
    addAndMakeVisible (supportLink.get());

    levelMeter = std::make_unique<YimMeter> (ownerFilter);
    levelMeter->setBounds (500, 30, 77, 254);
    addAndMakeVisible (levelMeter.get());

    aboutScreen = std::make_unique<YimSplashScreen> (aboutImage);
    addAndMakeVisible (aboutScreen.get());

    setSize (background.getWidth(), background.getHeight());

    preferencesFile = editorPreferences::defaultFile();
    userScalePercent = editorPreferences::readScalePercent (preferencesFile);
    applyScale();

    getCore().addChangeListener (this);

    getCore().takeChangeForEditor();
    updateParametersFromFilter();
    startTimer (followIntervalMilliseconds);
}

YimComponent::~YimComponent()
{
    stopTimer();
    getCore().removeChangeListener (this);

    aboutScreen.reset();
    levelMeter.reset();
    supportLink.reset();
    infoLabel.reset();
    versionLabel.reset();
    powerButton.reset();
    stereoInputButton.reset();
    wetSlider.reset();
    drySlider.reset();
    preDelaySlider.reset();
    stereoWidthSlider.reset();
    roomSizeSlider.reset();
    highShelfSlider.reset();
    lowShelfSlider.reset();
}

YimCore& YimComponent::getCore() const noexcept
{
    return static_cast<YimCore&> (processor);
}

//==============================================================================
std::unique_ptr<ImageSlider> YimComponent::addSlider (juce::Component* parent, int x, int y, YimCore* processorToBind,
                                                      const ScaledImage& capImage, int parameterIndex)
{
    auto slider = std::make_unique<ImageSlider> (juce::String (parameterIndex), capImage, faderTravel);

    slider->setRange (0.0, 1.0, 0.001f);
    slider->setSliderSnapsToMousePosition (false);
    slider->getProperties().set (indexProperty, parameterIndex);
    parent->addAndMakeVisible (slider.get());
    slider->setBounds (x, y, faderWidth, faderTravel + capImage.getHeight());
    slider->setValue (readParameter (*processorToBind, parameterIndex), juce::dontSendNotification);
    slider->addListener (this);

    return slider;
}

std::unique_ptr<ImageToggleButton> YimComponent::addNormalButton (juce::Component* parent, int x, int y, YimCore* processorToBind,
                                                                  const ScaledImage& lampImage, int parameterIndex)
{
    auto button = std::make_unique<ImageToggleButton> ("Toggle Button", lampImage, false);

    // A lamp changes only when clicked: it takes no keyboard focus, so the
    // framework's return-key press of a focused button cannot write the
    // parameter.
    button->setWantsKeyboardFocus (false);

    button->setClickingTogglesState (true);
    button->getProperties().set (indexProperty, parameterIndex);
    parent->addAndMakeVisible (button.get());
    button->setBounds (x, y, lampImage.getWidth(), lampImage.getHeight() / 2);
    button->setToggleState (readParameter (*processorToBind, parameterIndex) > 0.0f, juce::dontSendNotification);
    button->addListener (this);

    return button;
}

//==============================================================================
void YimComponent::setScaleFactor (float newScale)
{
    hostScale = newScale > 0.0f && std::isfinite (newScale) ? newScale : 1.0f;
    applyScale();
}

void YimComponent::applyScale()
{
    juce::AudioProcessorEditor::setScaleFactor (hostScale * (float) userScalePercent / 100.0f);
}

void YimComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    juce::Component::SafePointer<YimComponent> editor (this);

    createScaleMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this)
                                                               .withMousePosition(),
                                     [editor] (int chosen)
                                     {
                                         if (editor != nullptr && chosen != 0)
                                             editor->chooseScale (chosen);
                                     });
}

juce::PopupMenu YimComponent::createScaleMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Editor size");

    for (const int percent : editorPreferences::scaleChoices)
        menu.addItem (percent, juce::String (percent) + " %", true, percent == userScalePercent);

    return menu;
}

void YimComponent::chooseScale (int percent)
{
    if (! editorPreferences::isScaleChoice (percent) || percent == userScalePercent)
        return;

    userScalePercent = percent;
    editorPreferences::writeScalePercent (preferencesFile, percent);
    applyScale();

    // A new transform reaches the VST3 client as a change of the editor's
    // bounds, but the LV2 client and the stand-alone window hear only of
    // resizes: one pixel there and back tells them too.
    const auto size = getBounds();
    setSize (size.getWidth(), size.getHeight() + 1);
    setSize (size.getWidth(), size.getHeight());
}

void YimComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (fillColour));

    // Fetched from the image cache on every paint rather than held.
    const auto background = getBackgroundImage();
    background.draw (g, { 0, 0, background.getWidth(), background.getHeight() },
                     { 0, 0, background.getWidth(), background.getHeight() });
}

void YimComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The flag is taken before the values are read: a change that lands
    // after the reads raises it again for the next tick.
    getCore().takeChangeForEditor();
    updateParametersFromFilter();
}

void YimComponent::timerCallback()
{
    if (getCore().takeChangeForEditor())
        updateParametersFromFilter();
}

void YimComponent::updateParametersFromFilter()
{
    auto& core = getCore();
    float roomSize, preDelay, lowShelf, highShelf, stereoWidth, dry, wet, stereoInput, power;

    {
        // The block loop holds this lock for a whole block; it waits here for
        // at most these nine reads.
        const juce::ScopedLock callbackLock (core.getCallbackLock());

        roomSize    = readParameter (core, 3);
        preDelay    = readParameter (core, 4);
        lowShelf    = readParameter (core, 5);
        highShelf   = readParameter (core, 6);
        stereoWidth = readParameter (core, 7);
        dry         = readParameter (core, 1);
        wet         = readParameter (core, 2);
        stereoInput = readParameter (core, 8);
        power       = readParameter (core, 9);
    }

    // The faders follow silently, so no fader value is echoed to the host.
    roomSizeSlider->setValue (roomSize, juce::dontSendNotification);
    preDelaySlider->setValue (preDelay, juce::dontSendNotification);
    lowShelfSlider->setValue (lowShelf, juce::dontSendNotification);
    highShelfSlider->setValue (highShelf, juce::dontSendNotification);
    stereoWidthSlider->setValue (stereoWidth, juce::dontSendNotification);
    drySlider->setValue (dry, juce::dontSendNotification);
    wetSlider->setValue (wet, juce::dontSendNotification);

    // The lamps follow silently too: only a click writes 1.0 or 0.0, so a
    // host's 0.4 on "stereo input" stays 0.4 and is not sent back.
    stereoInputButton->setToggleState (stereoInput > 0.0f, juce::dontSendNotification);
    powerButton->setToggleState (power > 0.0f, juce::dontSendNotification);

    // The read-out shows the value its parameter has now, after a program
    // change as after a drag.
    if (readoutSlider != nullptr)
        showReadout (readoutSlider);
}

//==============================================================================
void YimComponent::sliderValueChanged (juce::Slider* slider)
{
    int index = 0;

    if (findParameterIndex (*slider, index))
        writeParameter (getCore(), index, (float) slider->getValue());

    showReadout (slider);
}

void YimComponent::sliderDragStarted (juce::Slider* slider)
{
    int index = 0;

    if (findParameterIndex (*slider, index))
        beginGesture (getCore(), index);
}

void YimComponent::sliderDragEnded (juce::Slider* slider)
{
    int index = 0;

    if (findParameterIndex (*slider, index))
        endGesture (getCore(), index);
}

void YimComponent::buttonClicked (juce::Button* button)
{
    int index = 0;

    if (! findParameterIndex (*button, index))
        return;

    // A click is a whole edit: framed by a gesture, as a fader drag is, so
    // that a host recording automation in touch mode takes it.
    auto& core = getCore();
    beginGesture (core, index);
    writeParameter (core, index, button->getToggleState() ? 1.0f : 0.0f);
    endGesture (core, index);
}

void YimComponent::showReadout (juce::Slider* slider)
{
    const float value = (float) slider->getValue();
    juce::String text;

    if (slider == preDelaySlider.get())
    {
        // The pre-delay the engine gets, in milliseconds.
        text = juce::String ((int) (logScaled (value) * 1000.0f)) + " ms";
    }
    else if (slider == lowShelfSlider.get() || slider == highShelfSlider.get()
             || slider == stereoWidthSlider.get() || slider == roomSizeSlider.get())
    {
        text = juce::String (slider->getValue(), 4);
    }
    else if (slider == drySlider.get() || slider == wetSlider.get())
    {
        // The gain the engine gets, shown as five times its decimal
        // logarithm, with silence as -18.
        const float gain = logScaled (2.0f * value);
        const float level = gain <= 0.0f ? -18.0f : 5.0f * std::log10 (gain);
        text = juce::String (level, 4) + " dB";
    }
    else
    {
        return;
    }

    readoutSlider = slider;
    infoLabel->setText (text, juce::dontSendNotification);
}

} // namespace lumbra
