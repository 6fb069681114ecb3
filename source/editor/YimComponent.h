#pragma once

#include "ImageSlider.h"
#include "ImageToggleButton.h"
#include "SupportLink.h"
#include "YimMeter.h"
#include "YimSplashScreen.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace lumbra
{

class YimCore;

/** The plug-in's editor: a fixed 588 x 363 panel drawn from one background
    image, with seven faders and two lamp buttons bound to the processor's
    parameters, a stereo level meter, a version line, a value read-out, a
    link to the maker's page and the about screen.

    Every user edit goes to the processor through the host-notifying
    parameter path, framed by change gestures: a fader drag or wheel step,
    and a lamp click.  Only a user's edit writes: the controls follow the processor
    without notification, so a host's value is never rewritten (a lamp lit
    by a host's 0.4 leaves the 0.4 alone).

    The editor follows the processor at every tick of its timer (every
    30 ms): when the processor's change flag is up it reads all parameters
    again, under the processor's callback lock, and updates its controls.
    Hosts automate on the audio thread, where the processor may post no
    message, so the flag is the path that never misses a change; a change
    message (program and state changes) updates the controls at once.
    The read-out, once a fader has shown its value there, follows that
    parameter's value as the controls do.

    Size.  The editor keeps its design size in logical units and is shown
    at the host's scale factor (VST3 content scale, LV2 ui:scaleFactor,
    handed in through setScaleFactor) times the user's own choice of 100,
    125, 150, 200 or 300 %, which a right-click on the panel offers and the
    user's preferences file keeps (see EditorPreferences.h); the pictures
    are drawn at the resolution that suits the result.

    Each fader and lamp carries its parameter index in its properties under
    "index"; the listener callbacks find the parameter through it.

    Threads.  Message thread only.  The callback lock is held only while
    the nine parameter values are read, never while a control is touched.
*/
class YimComponent  : public juce::AudioProcessorEditor,
                      public juce::ChangeListener,
                      public juce::Timer,
                      public juce::Slider::Listener,
                      public juce::Button::Listener
{
public:
    static constexpr int faderTravel = 186;
    static constexpr int faderWidth = 70;
    static constexpr int faderTop = 39;
    static constexpr int lampTop = 2;
    static constexpr int followIntervalMilliseconds = 30;

    explicit YimComponent (YimCore* ownerFilter);

    /** Stops its timer and leaves the processor's change listeners first,
        then deletes the children, the last added first. */
    ~YimComponent() override;

    /** Fills with 0xffe6e6e6 and draws the background image at 0, 0. */
    void paint (juce::Graphics& g) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** One tick: updates the controls if the processor's values changed
        since the last update. */
    void timerCallback() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    /** The host's scale factor: kept, and applied times the user's choice. */
    void setScaleFactor (float newScale) override;

    /** A right-click on the panel offers the editor sizes. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** The sizes the panel's menu offers, the current one ticked; each
        item's id is its percentage. */
    juce::PopupMenu createScaleMenu() const;

    /** The user chose an editor size: kept in the preferences file and
        applied; the host is told the editor's new size.  Anything that is
        not one of the offered sizes is ignored. */
    void chooseScale (int percent);

    float getHostScale() const noexcept        { return hostScale; }
    int getUserScalePercent() const noexcept   { return userScalePercent; }

    /** Creates, configures, binds and adds one fader. */
    std::unique_ptr<ImageSlider> addSlider (juce::Component* parent, int x, int y, YimCore* processor,
                                            const ScaledImage& capImage, int parameterIndex);

    /** Creates, configures, binds and adds one lamp button. */
    std::unique_ptr<ImageToggleButton> addNormalButton (juce::Component* parent, int x, int y, YimCore* processor,
                                                        const ScaledImage& lampImage, int parameterIndex);

    /** Copies all nine bound parameter values into the controls, all
        without notification: nothing is written back. */
    void updateParametersFromFilter();

    juce::Typeface::Ptr customTypeface;
    std::unique_ptr<YimMeter> levelMeter;
    std::unique_ptr<YimSplashScreen> aboutScreen;
    std::unique_ptr<ImageSlider> roomSizeSlider, preDelaySlider, lowShelfSlider, highShelfSlider,
                                 stereoWidthSlider, drySlider, wetSlider;
    std::unique_ptr<ImageToggleButton> stereoInputButton, powerButton;
    std::unique_ptr<juce::Label> versionLabel, infoLabel;
    std::unique_ptr<SupportLink> supportLink;
    juce::TooltipWindow tooltipWindow;

private:
    YimCore& getCore() const noexcept;

    /** Sets the transform to the host's factor times the user's choice. */
    void applyScale();
    void showReadout (juce::Slider* slider);

    /** The fader whose value the read-out shows; none until one moves. */
    juce::Slider* readoutSlider = nullptr;

    juce::File preferencesFile;
    float hostScale = 1.0f;
    int userScalePercent = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YimComponent)
};

} // namespace lumbra
