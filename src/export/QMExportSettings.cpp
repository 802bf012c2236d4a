/*
 * Builds a settings object by filling the private fields of a default one; the class has no
 * setters, so the values stay as given here.
 */
#include "export/QMExportSettings.h"

std::shared_ptr<QMExportSettings> QMExportSettings::exportSettingsWithUrls(const QStringList &urls,
                                                                           const std::shared_ptr<QMCanvas> &canvas,
                                                                           int type, int resolution, bool exportCode,
                                                                           bool exportImages)
{
    auto settings = std::make_shared<QMExportSettings>();
    settings->m_urls = urls;
    // Shares ownership, so the canvas lives at least as long as the settings do.
    settings->m_canvas = canvas;
    settings->m_type = type;
    settings->m_resolution = resolution;
    settings->m_exportCode = exportCode;
    settings->m_exportImages = exportImages;
    return settings;
}
