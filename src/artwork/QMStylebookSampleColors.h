#pragma once

#include "artwork/QMArtworkDrawing.h"
#include "platform/Color.h"
#include "platform/Gradient.h"

// The library's sample colours and gradients, which the Stylebook box icon and the library
// illustration both show.
struct QMStylebookSampleColors {
    qm::Color orange = qm::Color::rgb(0.967, 0.668, 0.323);
    qm::Color green = qm::Color::rgb(0, 1, 0.15);
    qm::Color blue = qm::Color::rgb(0.08, 0.413, 0.769);
    qm::Color red = qm::Color::rgb(1, 0, 0.199);
    qm::Color violet = qm::Color::rgb(0.047, 0, 1);
    qm::Gradient contents{{orange, red, QMArtworkDrawing::evenBlend(red, violet), violet}, {0, 0.31, 0.59, 1}};
    qm::Gradient glow{{qm::Color::rgb(0, 0, 0, 0), blue, QMArtworkDrawing::evenBlend(blue, green), green},
                      {0, 0.53, 0.79, 1}};
};
