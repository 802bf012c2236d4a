#pragma once

class QMDocumentWindow;

// Where each named part of a document window is on the screen, one line a part ("name x y width
// height"), written whole to the file QM_WINDOW_GEOMETRY_FILE names: the window journeys and the
// window benchmarks find what to click and what to wait for through it.
class QMWindowGeometryMap {
public:
    // Nothing without the variable, or while another document window is the active one.
    static void write(const QMDocumentWindow &window);
};
