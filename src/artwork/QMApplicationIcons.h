#pragma once

#include <vector>

#include "platform/Image.h"

// The pictures the desktop shows for the program and for its documents: squares of any pixel
// size, drawn from the interface's artwork.
class QMApplicationIcons {
public:
    QMApplicationIcons() = delete;

    // The document picture, a page with a folded corner.
    static qm::Image documentIcon(int pixels);
    // The program: the toolbar's pen on a rounded square of the window's background.
    static qm::Image applicationIcon(int pixels);
    // The sizes of the hicolor icon theme the installation fills, smallest first.
    static const std::vector<int> &themeSizes();
};
