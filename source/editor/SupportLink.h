#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumbra
{

/** The link to the maker's web page: the framework's hyperlink button, with
    its look, tooltip and pointing-hand cursor, that opens its address
    through openInExternalBrowser.

    The framework's own way on Linux first runs the address itself when it
    names an executable file relative to the working folder, and otherwise
    hands it to a shell in a child that keeps the host's descriptors; this
    link does neither. */
class SupportLink  : public juce::HyperlinkButton
{
public:
    SupportLink (const juce::String& linkText, const juce::URL& linkAddress);

protected:
    void clicked() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SupportLink)
};

} // namespace lumbra
