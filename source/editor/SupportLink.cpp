/*
 * Replaces the hyperlink's click so that a well-formed address goes to openInExternalBrowser; any
 * other address does nothing.
 */
#include "SupportLink.h"

#include "ExternalBrowser.h"

namespace lumbra
{

SupportLink::SupportLink (const juce::String& linkText, const juce::URL& linkAddress)
    : juce::HyperlinkButton (linkText, linkAddress)
{
}

void SupportLink::clicked()
{
    const auto address = getURL();

    if (address.isWellFormed())
        openInExternalBrowser (address.toString (true).toStdString());
}

} // namespace lumbra
