#pragma once

// One main-bus layout the standalone program accepts: input and output
// channel counts.
struct ChannelConfig
{
    short numIns;
    short numOuts;
};
