#pragma once

// Puts the canvas exporters in place at start-up: their archive classes (so canvases decode
// exporters rather than keeping their records) and the canvases' default set, one PNG
// exporter at scale 1 without a suffix. Idempotent.
class QMExporters {
public:
    QMExporters() = delete;

    static void install();
    // New canvases get no exporters again; the archive classes stay.
    static void uninstall();
};
