# cmake -DBUNDLE=<lumbra.lv2> -DHOMEPAGE=<url> -DDESCRIPTION=<text> -P FinishLv2Turtle.cmake
#
# Completes the Turtle files JUCE's LV2 helper writes into the bundle, after
# every link of the module (the helper writes them anew each time):
#
# dsp.ttl
# - the maintainer's home page is the project's, and there is no e-mail:
#   the helper writes both from the plug-in settings, which leave them empty
#   for the VST3 factory, as "<>", which a host resolves to dsp.ttl itself;
# - the description is the product's one line (the helper writes the build
#   target's name), and the plug-in names the project's home page;
# - the plug-in is also a doap:Project, the class doap:maintainer and
#   doap:release belong to;
# - the property under which JUCE's client stores a whole state (used by the
#   presets) is described, so that the bundle's Turtle is complete.
# ui.ttl
# - ui:noUserResize is a feature, not extension data, and opts:interface is
#   extension data, not a feature: the helper lists each in the wrong place
#   as well as in the right one; the wrong entries go.
#
# Every change checks that it found what it changes: a JUCE that writes the
# files differently stops the build here rather than leaving them half done.

foreach(var BUNDLE HOMEPAGE DESCRIPTION)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "FinishLv2Turtle.cmake needs -D${var}=...")
    endif()
endforeach()

# Replaces the one occurrence of `from` in `text` by `to`.
function(lumbra_replace_once text_var from to what)
    string(FIND "${${text_var}}" "${from}" at)

    if(at EQUAL -1)
        message(FATAL_ERROR "LV2 Turtle: ${what} not found as JUCE's helper writes it")
    endif()

    string(REPLACE "${from}" "${to}" result "${${text_var}}")
    set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

set(tab "\t")

# dsp.ttl
file(READ ${BUNDLE}/dsp.ttl dsp)

string(REGEX MATCH "\n${tab}doap:description \"[^\"\n]*\" ;\n" description_line "${dsp}")
lumbra_replace_once(dsp "${description_line}"
    "\n${tab}doap:description \"${DESCRIPTION}\" ;\n${tab}doap:homepage <${HOMEPAGE}> ;\n"
    "the description")
lumbra_replace_once(dsp "${tab}${tab}foaf:homepage <> ;\n${tab}${tab}foaf:mbox <> ;\n"
    "${tab}${tab}foaf:homepage <${HOMEPAGE}> ;\n"
    "the maintainer's empty home page and e-mail")
lumbra_replace_once(dsp "\n${tab}a lv2:Plugin ;\n" "\n${tab}a lv2:Plugin , doap:Project ;\n"
    "the plug-in's class")

string(FIND "${dsp}" "\n@prefix plug:" plug_prefix_at)

if(plug_prefix_at EQUAL -1)
    message(FATAL_ERROR "LV2 Turtle: dsp.ttl declares no plug: prefix")
endif()

string(APPEND dsp
    "\nplug:StateString\n"
    "${tab}a rdf:Property ;\n"
    "${tab}rdfs:label \"plug-in state\" ;\n"
    "${tab}rdfs:comment \"The whole state of the plug-in, as its state interface and its presets store it.\" ;\n"
    "${tab}rdfs:range xsd:string .\n")

file(WRITE ${BUNDLE}/dsp.ttl "${dsp}")

# ui.ttl
file(READ ${BUNDLE}/ui.ttl ui)
lumbra_replace_once(ui "${tab}${tab}opts:interface ,\n${tab}${tab}ui:noUserResize ,\n"
    "${tab}${tab}opts:interface ,\n"
    "ui:noUserResize among the extension data")
lumbra_replace_once(ui "${tab}${tab}ui:noUserResize ,\n${tab}${tab}opts:interface ,\n${tab}${tab}opts:options ;"
    "${tab}${tab}ui:noUserResize ,\n${tab}${tab}opts:options ;"
    "opts:interface among the optional features")
file(WRITE ${BUNDLE}/ui.ttl "${ui}")
