/*  The extended VST 2.4 declarations: FST declares them together with the
    basic ones, so this file only makes sure that aeffect.h is included. */

#pragma once

#include "aeffect.h"
