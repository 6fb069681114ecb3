// Runs raw audio through the reverb engine, for checking the engine against
// other implementations and for listening tests.
//
//   lumbra-engine-dump RATE [field=value ...] < in.f32 > out.f32
//
// Input and output are interleaved stereo 32-bit floats (native byte order).
// Fields: dry wet width power roomsize predelay realstereo lowshelf highshelf
// (engine-side values, written after initialize() and before the first sample).

#include "ReverbEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    bool applySetting (lumbra::ReverbEngine& engine, const std::string& setting)
    {
        const auto equals = setting.find ('=');
        if (equals == std::string::npos)
            return false;

        const std::string name = setting.substr (0, equals);
        const float value = std::strtof (setting.c_str() + equals + 1, nullptr);
        auto& plate = engine.plate;

        if (name == "dry")              engine.dryLevel = value;
        else if (name == "wet")         engine.wetLevel = value;
        else if (name == "width")       engine.stereoWidth = value;
        else if (name == "power")       engine.power = value;
        else if (name == "roomsize")    plate.roomSize = value;
        else if (name == "predelay")    plate.preDelay = value;
        else if (name == "realstereo")  plate.realStereo = value > 0.0f;
        else if (name == "lowshelf")    { plate.eqLeft.lowShelfGain = value; plate.eqRight.lowShelfGain = value; }
        else if (name == "highshelf")   { plate.eqLeft.highShelfGain = value; plate.eqRight.highShelfGain = value; }
        else return false;

        return true;
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s RATE [field=value ...] < in.f32 > out.f32\n", argv[0]);
        return 2;
    }

    lumbra::ReverbEngine engine;
    engine.initialize (std::strtof (argv[1], nullptr));

    for (int i = 2; i < argc; ++i)
        if (! applySetting (engine, argv[i]))
        {
            std::fprintf (stderr, "unknown setting: %s\n", argv[i]);
            return 2;
        }

    float frame[2];

    while (std::fread (frame, sizeof (float), 2, stdin) == 2)
    {
        engine.process (&frame[0], &frame[1]);
        std::fwrite (frame, sizeof (float), 2, stdout);
    }

    return 0;
}
