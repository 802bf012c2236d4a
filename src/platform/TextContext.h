#pragma once

typedef struct _PangoContext PangoContext;

namespace qm {

// The Pango context of the calling thread: its own font map at 72 dpi (1 pt = 1 px at
// scale 1), hinting off and unrounded glyph positions, so that layout does not depend on
// the device. Pango's font maps are not thread-safe; each thread (tiles render on workers)
// gets its own, freed when the thread ends. Layouts made on one thread stay on it.
class TextContext {
public:
    static PangoContext *forThisThread();
};

} // namespace qm
